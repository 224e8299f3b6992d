// The headless loop on the real clock: it sleeps in poll() and wakes for what comes first.
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/event_loop.h"

namespace platform {
namespace {

TEST(RealPollLoopTest, BlocksUntilTheDeadlineWhenNothingHappens) {
  RealClock clock;
  PollLoop loop(clock);
  int64_t start = clock.nowUs();
  EXPECT_FALSE(loop.pumpUntil(start + 15'000));
  EXPECT_GE(clock.nowUs(), start + 15'000);
  // A deadline already gone: no wait at all, nothing ran.
  EXPECT_FALSE(loop.pumpUntil(start));
}

TEST(RealPollLoopTest, TimerWakesTheBlockedPump) {
  RealClock clock;
  PollLoop loop(clock);
  int64_t due = clock.nowUs() + 10'000;
  int64_t ranAt = 0;
  loop.callAt(due, [&] { ranAt = clock.nowUs(); });
  EXPECT_TRUE(loop.pumpUntil(due + 5'000'000));
  EXPECT_GE(ranAt, due);
}

TEST(RealPollLoopTest, ReadableDescriptorWakesTheBlockedPump) {
  RealClock clock;
  PollLoop loop(clock);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool woke = false;
  loop.watchReadable(fds[0], [&](short) {
    char c;
    woke = read(fds[0], &c, 1) == 1;
  });
  // Another thread writes while the pump sleeps: it must wake for the byte, not the deadline.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    (void)!write(fds[1], "!", 1);
  });
  int64_t deadline = clock.nowUs() + 5'000'000;
  EXPECT_TRUE(loop.pumpUntil(deadline));
  writer.join();
  EXPECT_TRUE(woke);
  EXPECT_LT(clock.nowUs(), deadline);
  close(fds[0]);
  close(fds[1]);
}

TEST(RealPollLoopTest, RunReturnsAfterQuit) {
  RealClock clock;
  PollLoop loop(clock);
  int ticks = 0;
  loop.every(2, [&] {
    if (++ticks == 3) loop.quit();
  });
  loop.run();
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(loop.quitRequested());
}

TEST(RealClockTest, SleepLastsAtLeastItsLengthAndTimeOfDayIsInRange) {
  RealClock clock;
  int64_t start = clock.nowUs();
  clock.sleepMs(3);
  EXPECT_GE(clock.nowUs() - start, 3000);
  double s = clock.secondsSinceMidnight();
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86400.0);
}

}  // namespace
}  // namespace platform
