#include "sim/high_voltage_board.h"

#include <utility>

namespace sim {
namespace {

enum Command : uint8_t {
  kSetPolarity = 32,
  kSetRange = 64,
  kResetTrip = 80,
  kDisconnect = 96,
};

// The high-voltage relays are larger and slower than the low-voltage ones.
constexpr int64_t kRelayBusyUs = 6'000;

}  // namespace

HighVoltageBoard::HighVoltageBoard(ModuleBus& bus, platform::Clock& clock, RelaySupplyProbe supply)
    : BusModule(bus, clock, Identity{kIdent, 1, 2, 1, 0}), supply_(std::move(supply)) {
  setDynamic(true);
}

bool HighVoltageBoard::execute(uint8_t code, const uint8_t params[4], uint8_t[4]) {
  switch (code) {
    case kSetPolarity:
      if (params[0] > 1) return false;
      if (!powered()) return true;
      negative_ = params[0] == 1;
      return true;
    case kSetRange:
      if (params[0] > 3) return false;
      if (!powered()) return true;
      range_ = params[0];
      outputOn_ = true;
      return true;
    case kResetTrip:
      tripped_ = false;
      return true;
    case kDisconnect:
      if (!powered()) return true;
      outputOn_ = false;
      range_ = 0;
      return true;
    default:
      return false;
  }
}

int64_t HighVoltageBoard::busyTimeFor(uint8_t) const {
  return kRelayBusyUs;
}

void HighVoltageBoard::powerUp() {
  outputOn_ = false;
  range_ = 0;
  negative_ = false;
  tripped_ = false;
}

}  // namespace sim
