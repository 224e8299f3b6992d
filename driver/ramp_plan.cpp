#include "driver/ramp_plan.h"

#include <cmath>
#include <limits>

namespace driver {
namespace {

constexpr double kHighVoltageRegion = 500;
constexpr double kHighVoltageFineStep = 50;

// Whole steps of `step` in `delta`, plus one when something is left over. A count beyond an int
// (a target no range reaches) stays the largest count, so that it still plans a ramp and never
// wraps round to a single step.
int countSteps(double delta, double step) {
  constexpr int kMost = std::numeric_limits<int>::max();
  const double whole = std::trunc(delta / step);
  if (!(whole < kMost)) return kMost;
  return static_cast<int>(whole) + (delta - whole * step > 0 ? 1 : 0);
}

}  // namespace

RampPlan planRamp(uint8_t funcCode, double from, double to, bool useRamping) {
  const RampRule rule = rampRuleFor(funcCode);
  if (rule.kind == RampKind::None) return {};
  const double delta = to - from;
  const bool awayFromZero = std::fabs(to) > std::fabs(from);

  double size = 0;
  if (std::fabs(delta) > rule.step)
    size = rule.step;
  else if (rule.kind == RampKind::HighVoltage && awayFromZero &&
           std::fabs(to) >= kHighVoltageRegion && std::fabs(delta) > kHighVoltageFineStep)
    size = kHighVoltageFineStep;
  if (size == 0 || (to == 0 && !useRamping)) return {rule.kind, 0, 1};

  const double step = delta > 0 ? size : -size;
  const int steps = awayFromZero ? countSteps(std::fabs(delta), size) : countSteps(delta, step);
  return {rule.kind, step, steps < 1 ? 1 : steps};
}

}  // namespace driver
