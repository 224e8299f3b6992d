// The high-voltage board ("HI-V", ident 73): amplifies the voltage source for DC and AC high
// volts and the high-voltage amplitude, with an output polarity relay and a trip that latches
// when the output is overloaded. It takes its base address from the broadcast.
//
//   command  parameter  effect
//   32       0 / 1      polarity positive / negative
//   64       0..3       range: 0, 1 DC high volts; 2, 3 AC high volts; output on
//   80       -          resets the trip
//   96       -          output off, no range (the trip stays latched)
//   status bit 1 (0x02): the output trip is active
//
// An unknown command or parameter leaves the board as it was and sets its error code. The
// relays run from the bus's switchable supply: a relay command while it is down is taken but
// moves nothing (the trip reset is electronic and works regardless).
#pragma once

#include <cstdint>
#include <functional>

#include "sim/bus_module.h"

namespace sim {

class HighVoltageBoard : public BusModule {
 public:
  static constexpr uint8_t kIdent = 73;
  // Whether the switchable relay supply is up; an empty probe means always.
  using RelaySupplyProbe = std::function<bool()>;
  HighVoltageBoard(ModuleBus& bus, platform::Clock& clock, RelaySupplyProbe supply = {});

  bool outputOn() const { return outputOn_; }
  uint8_t rangeCode() const { return range_; }  // meaningful while the output is on
  bool negative() const { return negative_; }
  bool tripped() const { return tripped_; }
  // The output protection trips (an overload on the terminals); only command 80 clears it.
  void trip() { tripped_ = true; }

 protected:
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override;
  int64_t busyTimeFor(uint8_t code) const override;
  uint8_t statusFlags() const override { return tripped_ ? 0x02 : 0; }
  void powerUp() override;

 private:
  bool powered() const { return !supply_ || supply_(); }

  RelaySupplyProbe supply_;
  bool outputOn_ = false;
  uint8_t range_ = 0;
  bool negative_ = false;
  bool tripped_ = false;
};

}  // namespace sim
