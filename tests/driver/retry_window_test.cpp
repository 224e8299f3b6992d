#include "driver/boards/retry_window.h"

#include <gtest/gtest.h>

namespace driver {
namespace {

TEST(RetryWindow, RunsFromTheRoundedStart) {
  platform::VirtualClock clock(100.0);  // 101.0 s after midnight at its start
  clock.advanceUs(400'000);             // 101.4, the window starts at 101
  RetryWindow window(clock, 1);
  EXPECT_TRUE(window.open());
  clock.advanceUs(590'000);  // 101.99
  EXPECT_TRUE(window.open());
  clock.advanceUs(10'000);  // 102.0
  EXPECT_FALSE(window.open());
}

TEST(RetryWindow, EndsAcrossMidnight) {
  platform::VirtualClock clock(86398.0);  // 86399.0 at its start
  RetryWindow window(clock, 3);
  clock.advanceUs(2'500'000);  // 1.5 s after midnight
  EXPECT_TRUE(window.open());
  clock.advanceUs(600'000);
  EXPECT_FALSE(window.open());
}

TEST(RetryWindow, KeepsItsLengthWhenTheWallClockIsSet) {
  for (double step : {-3600.0, 3600.0}) {
    SCOPED_TRACE(step);
    platform::VirtualClock clock(36'000.0);
    RetryWindow window(clock, 3);
    clock.advanceUs(1'500'000);
    clock.stepWallClock(step);
    EXPECT_TRUE(window.open());
    clock.advanceUs(1'490'000);  // 2.99 s
    EXPECT_TRUE(window.open());
    clock.advanceUs(10'000);  // 3 s
    EXPECT_FALSE(window.open());
  }
}

}  // namespace
}  // namespace driver
