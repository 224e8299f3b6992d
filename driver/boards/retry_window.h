// The time limit of a retry loop: N seconds on the seconds-since-midnight clock, counted from
// the start rounded to the nearest whole second. A loop that crosses midnight still ends: the
// clock's jump back to 0 is taken as the new day it is.
#pragma once

#include <cmath>

#include "platform/clock.h"

namespace driver {

class RetryWindow {
 public:
  RetryWindow(const platform::Clock& clock, double seconds)
      : clock_(clock), start_(std::round(clock.secondsSinceMidnight())), seconds_(seconds) {}

  // True until the clock reaches the start plus the window.
  bool open() const {
    double elapsed = clock_.secondsSinceMidnight() - start_;
    if (elapsed < -kHalfDay) elapsed += kDay;
    return elapsed < seconds_;
  }

 private:
  static constexpr double kDay = 86400.0;
  static constexpr double kHalfDay = kDay / 2;

  const platform::Clock& clock_;
  double start_;
  double seconds_;
};

}  // namespace driver
