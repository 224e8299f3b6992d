#include "sim/relay_group_board.h"

#include <algorithm>
#include <utility>

namespace sim {

RelayGroupBoard::RelayGroupBoard(ModuleBus& bus, platform::Clock& clock, Identity id,
                                 CoilSupply coilSupply, int groups,
                                 std::function<bool(uint8_t path)> takesPath)
    : BoardModel(bus, clock, id, std::move(coilSupply)), paths_(groups) {
  setParameterError(kErrorInvalidParameter);
  addCommands({
      {kConnect, 8'000,
       [this, takesPath](auto p, auto) {
         relayChange(hasGroup(p[0]) && takesPath(p[1]), [&] {
           paths_[p[0]] = p[1] == kNoPath ? std::nullopt : std::optional<uint8_t>(p[1]);
         });
       }},
      {kOpen, 8'000,
       [this](auto p, auto) { relayChange(hasGroup(p[0]), [&] { paths_[p[0]].reset(); }); }},
      {kOpenAll, 10'000, [this](auto, auto) { relayChange(true, [&] { openAll(); }); }},
  });
}

std::optional<uint8_t> RelayGroupBoard::path(uint8_t group) const {
  return hasGroup(group) ? paths_[group] : std::nullopt;
}

bool RelayGroupBoard::anyConnected() const {
  return std::any_of(paths_.begin(), paths_.end(), [](const auto& p) { return p.has_value(); });
}

void RelayGroupBoard::powerUp() {
  openAll();
}

void RelayGroupBoard::openAll() {
  std::fill(paths_.begin(), paths_.end(), std::nullopt);
}

}  // namespace sim
