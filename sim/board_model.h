// What every simulated calibrator board has beyond the register convention of bus_module.h. A
// board takes its base address from the base-address broadcast, shows its own conditions in bits
// 0..4 of its status register, and answers a parameter out of range with an error code (1, as
// for an unknown command, unless the board has one of its own) and no change. Relay coils, where
// a board has them, run from the bus's switchable supply: a relay command carried out while the
// supply is low moves nothing and is counted as starved.
//
// A board type gives its identity, its command table (code, busy time, effect: one row per
// command) and its state; what a command does is all that is left to its own source pair.
#pragma once

#include <cstdint>
#include <functional>

#include "sim/bus_module.h"

namespace sim {

class BoardModel : public BusModule {
 public:
  // Whether the switchable supply is up; without one it always is.
  using CoilSupply = std::function<bool()>;

  // Bits 0..4 of the status register.
  void setStatusFlags(uint8_t flags) { flags_ = flags; }
  // Relay commands that arrived while the coil supply was low.
  int starvedCommands() const { return starved_; }

 protected:
  BoardModel(ModuleBus& bus, platform::Clock& clock, Identity id, CoilSupply coilSupply = {});

  void setParameterError(uint8_t code) { parameterError_ = code; }
  // Sets the parameter error code unless `valid`; returns `valid`.
  bool accept(bool valid);
  // Runs `change` when the parameters are good and the coils can move.
  void relayChange(bool valid, const std::function<void()>& change);

  bool flag(uint8_t mask) const { return (flags_ & mask) != 0; }
  void setFlag(uint8_t mask, bool on);
  uint8_t statusFlags() const override { return flags_; }

 private:
  CoilSupply coilSupply_;
  int starved_ = 0;
  uint8_t parameterError_ = 1;
  uint8_t flags_ = 0;
};

}  // namespace sim
