// The guard bytes that the calibrating boards (voltage source, resistance) expect with the two
// commands that put their stored factors at risk. A command that arrives without its guard, for
// instance from a stray write, is ignored by the board's firmware.
#pragma once

#include <cstdint>

namespace driver {

// Carried by the enter-calibration command.
inline constexpr uint8_t kCalEnterGuard = 0xA5;
// Carried by the command that resets every calibration factor to its default.
inline constexpr uint8_t kCalResetAllGuard = 0x5A;

}  // namespace driver
