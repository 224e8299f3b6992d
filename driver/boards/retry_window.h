// The time limit of a retry loop: N seconds from the start on the seconds-since-midnight clock
// rounded to the nearest whole second, so a window starting at 101.4 s ends at 102 s when N is 1.
// The time left at the start is then counted on the monotonic clock: a wall clock set back an
// hour (daylight saving, a time sync) would otherwise hold a window open for that hour, and one
// set forward would end it at once. Midnight needs no care for the same reason.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/clock.h"

namespace driver {

class RetryWindow {
 public:
  RetryWindow(const platform::Clock& clock, double seconds) : clock_(clock) {
    const double reading = clock.secondsSinceMidnight();
    const double left = std::round(reading) + seconds - reading;
    endUs_ = clock.nowUs() + std::llround(left * 1e6);
  }

  // True until the start plus the window has passed.
  bool open() const { return clock_.nowUs() < endUs_; }

 private:
  const platform::Clock& clock_;
  int64_t endUs_ = 0;
};

}  // namespace driver
