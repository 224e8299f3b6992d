// Relay coils on the boards run from the bus's switchable supply: an operation that switches
// relays raises it before its first command and lowers it after its last, even when a command
// failed. The operation's own failure is reported first; a failed switch of the supply is
// reported when the operation itself succeeded, since its relays may then not have moved.
#pragma once

#include <cstdint>

#include "driver/boards/board_port.h"

namespace driver {

template <class Operation>
uint8_t WithRelaySupply(BoardPort& port, Operation&& operation) {
  const uint8_t up = port.setRelaySupply(true);
  const uint8_t result = operation();
  const uint8_t down = port.setRelaySupply(false);
  if (result != 0) return result;
  return up != 0 ? up : down;
}

}  // namespace driver
