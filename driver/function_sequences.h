// What selecting or releasing a function does to the boards: the routing, coupling and source
// commands in their order, with the pauses the relays need between them.
//
// A selection answers the first failure of its routing operations (matrix, AC synthesiser,
// high-current coupling or terminal relay); the voltage source's AC frequency never changes the
// answer. A release answers its last board operation, after disconnecting everything in turn.
#pragma once

#include <cstdint>

namespace driver {

uint8_t RunSelectionSequence(uint8_t termCode, uint8_t funcCode);
// 12 for a function without a release sequence: none (0), "Busy" or an unknown code.
uint8_t RunReleaseSequence(uint8_t termCode, uint8_t funcCode);

}  // namespace driver
