#include "sim/demo_modules.h"

namespace sim {

RelayModule::RelayModule(ModuleBus& bus, platform::Clock& clock)
    : BusModule(bus, clock, Identity{kIdent, 1, 2, 1, 3}) {}

bool RelayModule::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  switch (code) {
    case kSetRelays:
      relays_ = params[0];
      return true;
    case kGetRelays:
      results[0] = relays_;
      return true;
    default:
      return false;
  }
}

int64_t RelayModule::busyTimeFor(uint8_t code) const {
  // Relay contacts need time to settle; a read is quick.
  return code == kSetRelays ? 20'000 : 1'000;
}

SensorModule::SensorModule(ModuleBus& bus, platform::Clock& clock, uint8_t instance)
    : BusModule(bus, clock, Identity{kIdent, instance, 1, 4, 0}) {
  setDynamic(true);
}

uint16_t SensorModule::readingFor(uint8_t channel) const {
  return static_cast<uint16_t>(1000 * identity().instance + 100 * channel + 25);
}

bool SensorModule::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  switch (code) {
    case kMeasure:
      if (params[0] > 3) {
        setErrorCode(kErrorInvalidChannel);
        return true;
      }
      value_ = readingFor(params[0]);
      held_ = true;
      return true;
    case kReadValue:
      results[0] = static_cast<uint8_t>(value_ >> 8);
      results[1] = static_cast<uint8_t>(value_ & 0xFF);
      return true;
    default:
      return false;
  }
}

int64_t SensorModule::busyTimeFor(uint8_t code) const {
  return code == kMeasure ? 40'000 : 1'000;
}

}  // namespace sim
