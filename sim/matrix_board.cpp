#include "sim/matrix_board.h"

#include <cmath>
#include <utility>

#include "sim/board_values.h"

namespace sim {

namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 64, .instance = 1, .major = 1, .minor = 7, .rev = 2};

constexpr uint8_t kHighestPath = 8;
constexpr double kLowestDivider = 2;
constexpr double kHighestDivider = 1e9;

bool takesPath(uint8_t path) {
  return path <= kHighestPath || path == MatrixBoard::kNoPath;
}

}  // namespace

MatrixBoard::MatrixBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply coilSupply)
    : RelayGroupBoard(bus, clock, kIdentity, std::move(coilSupply), kGroups, takesPath) {
  setBusyTimeUs(1'000);
  addCommands({
      {kSetFrequency, 3'000, [this](auto p, auto) { setFrequency(p); }},
      {kGetFrequency, 1'000, [this](auto, auto r) { reportFrequency(r); }},
      {kStop, 1'000, [this](auto, auto) { running_ = false; }},
  });
}

void MatrixBoard::setFrequency(const uint8_t params[4]) {
  // A negative request (or none at all) has no divider.
  const double hz = decodeDecimalFloat(params);
  const double divider = hz > 0 ? std::round(kReferenceHz / hz) : 0;
  if (!accept(divider >= kLowestDivider && divider <= kHighestDivider)) return;
  divider_ = static_cast<uint32_t>(divider);
  running_ = true;
}

void MatrixBoard::reportFrequency(uint8_t results[4]) const {
  const double hz = frequencyHz();
  const auto [decimals, mantissa] = finestDecimalDigits(hz);
  // The reply gives its number of decimals with bit 7 clear, not as a negative power.
  results[0] = static_cast<uint8_t>(hz > 0 ? decimals : 0);
  results[1] = static_cast<uint8_t>((mantissa >> 16) & 0x7F);
  results[2] = static_cast<uint8_t>((mantissa >> 8) & 0xFF);
  results[3] = static_cast<uint8_t>(mantissa & 0xFF);
}

void MatrixBoard::powerUp() {
  RelayGroupBoard::powerUp();
  running_ = false;
}

}  // namespace sim
