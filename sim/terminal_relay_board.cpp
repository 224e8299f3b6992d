#include "sim/terminal_relay_board.h"

namespace sim {

namespace {

constexpr uint8_t kHighestPath = 9;
constexpr uint8_t kHighestAttenuation = 3;
constexpr uint8_t kHighestLampState = 2;

}  // namespace

TerminalRelayBoard::TerminalRelayBoard(ModuleBus& bus, platform::Clock& clock,
                                       std::function<bool()> coilSupply)
    : BusModule(bus, clock, Identity{kIdent, kInstance, 2, 4, 1}), coils_(std::move(coilSupply)) {
  setDynamic(true);
}

std::optional<uint8_t> TerminalRelayBoard::path(uint8_t group) const {
  return group < kGroups ? paths_[group] : std::nullopt;
}

bool TerminalRelayBoard::anyConnected() const {
  for (const auto& p : paths_)
    if (p) return true;
  return false;
}

bool TerminalRelayBoard::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  const uint8_t group = params[0];
  switch (code) {
    case kConnect:
      relayChange(group < kGroups && params[1] <= kHighestPath, [&] { paths_[group] = params[1]; });
      return true;
    case kOpen:
      relayChange(group < kGroups, [&] { paths_[group].reset(); });
      return true;
    case kOpenAll:
      relayChange(true, [&] { paths_.fill(std::nullopt); });
      return true;
    case kAttenuator:
      relayChange(params[0] <= kHighestAttenuation, [&] { attenuation_ = params[0]; });
      return true;
    case kLamp:
      if (group < kGroups && params[1] <= kHighestLampState)
        lamps_[group] = params[1];
      else
        setErrorCode(kErrorInvalidParameter);
      return true;
    default:
      return false;
  }
}

int64_t TerminalRelayBoard::busyTimeFor(uint8_t code) const {
  // Relay contacts need time to settle; a lamp is quick.
  switch (code) {
    case kOpenAll:
      return 10'000;
    case kLamp:
      return 1'000;
    default:
      return 8'000;
  }
}

void TerminalRelayBoard::powerUp() {
  paths_.fill(std::nullopt);
  lamps_.fill(0);
  attenuation_ = 0;
}

}  // namespace sim
