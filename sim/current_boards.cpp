#include "sim/current_boards.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace sim {
namespace {

enum CurrentCommand : uint8_t {
  kCurrSetRange = 32,
  kCurrTemperature = 64,
  kCurrDisconnect = 96,
};
enum HighCurrentCommand : uint8_t {
  kHiSetRange = 16,
  kHiSelectAC = 32,
  kHiDisconnect = 96,
  kHiTemperature = 114,
};

// Relays settle in a few milliseconds; a temperature conversion is quicker.
constexpr int64_t kRelayBusyUs = 4'000;
constexpr int64_t kMeasureBusyUs = 2'000;

}  // namespace

void encodeTenthsDegrees(double celsius, uint8_t& high, uint8_t& low) {
  long tenths = std::lround(celsius * 10.0);
  const bool negative = tenths < 0;
  unsigned magnitude = static_cast<unsigned>(std::labs(tenths)) & 0x7FFF;
  high = static_cast<uint8_t>((magnitude >> 8) | (negative ? 0x80 : 0));
  low = static_cast<uint8_t>(magnitude & 0xFF);
}

CurrentBoard::CurrentBoard(ModuleBus& bus, platform::Clock& clock, RelaySupplyProbe supply)
    : BusModule(bus, clock, Identity{kIdent, 1, 1, 4, 0}), supply_(std::move(supply)) {
  setDynamic(true);
}

bool CurrentBoard::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  switch (code) {
    case kCurrSetRange:
      if (params[0] != 16 && params[0] != 32 && params[0] != 48 && params[0] != 64) return false;
      if (powered()) range_ = params[0];
      return true;
    case kCurrTemperature:
      encodeTenthsDegrees(celsius_, results[0], results[1]);
      return true;
    case kCurrDisconnect:
      if (powered()) range_ = 0;
      return true;
    default:
      return false;
  }
}

int64_t CurrentBoard::busyTimeFor(uint8_t code) const {
  return code == kCurrTemperature ? kMeasureBusyUs : kRelayBusyUs;
}

uint8_t CurrentBoard::statusFlags() const {
  return static_cast<uint8_t>((amplifierError_ ? 0x04 : 0) | (overload_ ? 0x02 : 0));
}

HighCurrentBoard::HighCurrentBoard(ModuleBus& bus, platform::Clock& clock, RelaySupplyProbe supply)
    : BusModule(bus, clock, Identity{kIdent, 1, 1, 2, 0}), supply_(std::move(supply)) {
  setDynamic(true);
}

bool HighCurrentBoard::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  switch (code) {
    case kHiSetRange:
      if (params[0] != 16 && params[0] != 32) return false;
      if (powered()) range_ = params[0];
      return true;
    case kHiSelectAC:
      if (params[0] > 1) return false;
      if (powered()) ac_ = params[0] == 1;
      return true;
    case kHiDisconnect:
      if (!powered()) return true;
      range_ = 0;
      ac_ = false;
      return true;
    case kHiTemperature:
      encodeTenthsDegrees(celsius_, results[0], results[1]);
      return true;
    default:
      return false;
  }
}

int64_t HighCurrentBoard::busyTimeFor(uint8_t code) const {
  return code == kHiTemperature ? kMeasureBusyUs : kRelayBusyUs;
}

void HighCurrentBoard::powerUp() {
  range_ = 0;
  ac_ = false;
}

}  // namespace sim
