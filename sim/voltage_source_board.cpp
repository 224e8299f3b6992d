#include "sim/voltage_source_board.h"

#include <cmath>
#include <cstdlib>

namespace sim {
namespace {

enum Command : uint8_t {
  kSetOutputCal = 0,
  kSetOutputUncal = 1,
  kSetPolarity = 8,
  kSetRange = 9,
  kSetACFreq = 25,
  kModuleTemp = 114,
  kShuntTemp = 115,
};

constexpr uint8_t kFlagOutputError = 0x02;
constexpr uint8_t kFlagCalFactorsMissing = 0x10;

}  // namespace

VoltageSourceBoard::VoltageSourceBoard(ModuleBus& bus, platform::Clock& clock)
    : BusModule(bus, clock, Identity{kIdent, kInstance, 3, 1, 0}) {
  setDynamic(true);
}

bool VoltageSourceBoard::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  switch (code) {
    case kSetOutputCal:
    case kSetOutputUncal:
      dacCode_ = (uint32_t{params[0]} << 24) | (uint32_t{params[1]} << 16) |
                 (uint32_t{params[2]} << 8) | params[3];
      calibrated_ = code == kSetOutputCal;
      return true;
    case kSetPolarity:
      negative_ = params[0] != 0;
      return true;
    case kSetRange:
      range_ = params[0];
      return true;
    case kSetACFreq:
      frequency_ = static_cast<uint16_t>(params[0] * 256 + params[1]);
      kilohertz_ = params[2] != 0;
      return true;
    case kModuleTemp:
      putTemperature(moduleTenths_, results);
      return true;
    case kShuntTemp:
      putTemperature(shuntTenths_, results);
      return true;
    default:
      return false;
  }
}

int64_t VoltageSourceBoard::busyTimeFor(uint8_t code) const {
  switch (code) {
    case kSetRange:
      return 5'000;  // the range relays settle
    case kSetOutputCal:
    case kSetOutputUncal:
      return 3'000;
    default:
      return 2'000;
  }
}

uint8_t VoltageSourceBoard::statusFlags() const {
  return (outputError_ ? kFlagOutputError : 0) | (calFactorsMissing_ ? kFlagCalFactorsMissing : 0);
}

void VoltageSourceBoard::powerUp() {
  range_ = 0;
  negative_ = false;
  dacCode_ = 0;
  calibrated_ = false;
  frequency_ = 0;
  kilohertz_ = false;
}

int16_t VoltageSourceBoard::toTenths(double celsius) {
  const double t = std::round(celsius * 10);
  return static_cast<int16_t>(t > 32766 ? 32766 : t < -32766 ? -32766 : t);
}

void VoltageSourceBoard::putTemperature(int16_t tenths, uint8_t results[4]) {
  const int magnitude = std::abs(int{tenths});
  results[0] = static_cast<uint8_t>((magnitude >> 8) | (tenths < 0 ? 0x80 : 0));
  results[1] = static_cast<uint8_t>(magnitude & 0xFF);
}

}  // namespace sim
