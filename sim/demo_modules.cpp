#include "sim/demo_modules.h"

namespace sim {

RelayModule::RelayModule(ModuleBus& bus, platform::Clock& clock)
    : BusModule(bus, clock, Identity{kIdent, 1, 2, 1, 3}) {
  setBusyTimeUs(1'000);
  // Relay contacts need time to settle; a read is quick.
  addCommands({
      {kSetRelays, 20'000, [this](auto p, auto) { relays_ = p[0]; }},
      {kGetRelays, 1'000, [this](auto, auto r) { r[0] = relays_; }},
  });
}

SensorModule::SensorModule(ModuleBus& bus, platform::Clock& clock, uint8_t instance)
    : BusModule(bus, clock, Identity{kIdent, instance, 1, 4, 0}) {
  setDynamic(true);
  setBusyTimeUs(1'000);
  addCommands({
      {kMeasure, 40'000,
       [this](auto p, auto) {
         if (p[0] > 3) return setErrorCode(kErrorInvalidChannel);
         value_ = readingFor(p[0]);
         held_ = true;
       }},
      {kReadValue, 1'000,
       [this](auto, auto r) {
         r[0] = static_cast<uint8_t>(value_ >> 8);
         r[1] = static_cast<uint8_t>(value_ & 0xFF);
       }},
  });
}

uint16_t SensorModule::readingFor(uint8_t channel) const {
  return static_cast<uint16_t>(1000 * identity().instance + 100 * channel + 25);
}

}  // namespace sim
