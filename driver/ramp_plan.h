// How an output change is split into steps. High voltage moves in steps of 100 V and high
// current in steps of 10 A whenever the change is larger than one step; everything else, and a
// change straight to zero without ramping, is applied at once.
//
// Moves away from zero count their steps on the magnitudes, so that a negative target ramps as
// the positive one does (0 to -17.5 A: -10, -17.5). Moves towards zero keep the shorter run whose
// last step takes the remainder (250 V to 0: 150, 0). A high-voltage change of more than 50 V
// away from zero ending at 500 V or above is ramped in 50 V steps, so that the operator sees even
// that step and can stop it.
#pragma once

#include <cstdint>

#include "driver/function_model.h"

namespace driver {

struct RampPlan {
  RampKind kind = RampKind::None;
  // Signed step between ramp values; 0 when the change is applied at once (no half steps).
  double step = 0;
  int steps = 1;
  bool ramped() const { return steps >= 2; }
};

RampPlan planRamp(uint8_t funcCode, double from, double to, bool useRamping);

}  // namespace driver
