// Two module types that sit on the simulated unit's bus beside the calibrator's boards, for
// the bus control's module registry: a relay module at a fixed base address and a sensor module
// that takes its base address from the base-address broadcast (the unit holds two of them).
//
//   module          ident  command              params        returns       busy
//   RelayModule     150    1 set relays         relay mask    -             20 ms
//                          2 get relays         -             relay mask    1 ms
//   SensorModule    151    1 measure            channel 0..3  -             40 ms
//                          2 read value         -             value hi, lo  1 ms
//
// Status flags: relay module bit 0 while any relay is closed; sensor module bit 0 while a
// reading is held. Error codes: 1 unknown command, 2 invalid channel, 112 restarted.
#pragma once

#include <cstdint>

#include "sim/bus_module.h"

namespace sim {

class RelayModule : public BusModule {
 public:
  static constexpr uint8_t kIdent = 150;
  enum Command : uint8_t { kSetRelays = 1, kGetRelays = 2 };

  RelayModule(ModuleBus& bus, platform::Clock& clock);

  uint8_t relays() const { return relays_; }

 protected:
  uint8_t statusFlags() const override { return relays_ != 0 ? 1 : 0; }
  void powerUp() override { relays_ = 0; }
  uint8_t checksumByte() const override { return 0x5A; }

 private:
  uint8_t relays_ = 0;
};

class SensorModule : public BusModule {
 public:
  static constexpr uint8_t kIdent = 151;
  static constexpr uint8_t kErrorInvalidChannel = 2;
  enum Command : uint8_t { kMeasure = 1, kReadValue = 2 };

  SensorModule(ModuleBus& bus, platform::Clock& clock, uint8_t instance);

  // The reading a measurement of `channel` gives (fixed per instance and channel).
  uint16_t readingFor(uint8_t channel) const;
  uint16_t value() const { return value_; }

 protected:
  uint8_t statusFlags() const override { return held_ ? 1 : 0; }
  void powerUp() override {
    value_ = 0;
    held_ = false;
  }
  uint8_t checksumByte() const override { return static_cast<uint8_t>(0xA0 + identity().instance); }

 private:
  uint16_t value_ = 0;
  bool held_ = false;
};

}  // namespace sim
