// The relay coils of a board, fed from the bus's switchable supply: a relay command carried out
// while the supply is low moves nothing and is counted as starved; a command with a bad
// parameter sets the board's error code and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "sim/bus_module.h"

namespace sim {

class RelayCoils {
 public:
  // `supply` tells whether the switchable supply is up; without one it always is.
  explicit RelayCoils(std::function<bool()> supply) : supply_(std::move(supply)) {}

  bool powered() const { return !supply_ || supply_(); }
  // Runs `change` when the parameters are good and the coils can move.
  void change(BusModule& board, bool valid, uint8_t invalidCode,
              const std::function<void()>& change) {
    if (!valid) {
      board.setErrorCode(invalidCode);
      return;
    }
    if (!powered()) {
      ++starved_;
      return;
    }
    change();
  }
  // Relay commands that arrived while the supply was low.
  int starved() const { return starved_; }

 private:
  std::function<bool()> supply_;
  int starved_ = 0;
};

}  // namespace sim
