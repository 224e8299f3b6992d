// Setting a terminal's output value: the ramp in steps behind the ramp window, the per-step
// board commands of each function, and the settle wait that range changes of the amplifier
// functions observe after an output change. TerminalSetOutput itself is declared with the
// other terminal operations (output_control.h).
#pragma once

#include <cstdint>

namespace driver {

// Returns once `ms` have passed since the end of the last output change (at once when they
// have); sleeps the whole `ms` when the tick counter wrapped since then.
void WaitSettled(uint32_t ms);

}  // namespace driver
