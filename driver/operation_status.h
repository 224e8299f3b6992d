// The answer of an operation whose work this driver build does not carry: the unit cannot do
// it in the state the driver is in. Operations answer it honestly instead of inventing a
// result; each group of them lives in its own source (unit start-up, health poll, output
// control, calibration), ready to be filled in.
#pragma once

#include <cstdint>

#include "driver/error_codes.h"

namespace driver {

inline constexpr uint8_t kErrOperationUnavailable = kErrNotValidInState;

}  // namespace driver
