// The headless loop on virtual time: order of timers, how time moves, re-entry and changes made
// by handlers while the loop walks its tables.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/event_loop.h"

namespace platform {
namespace {

class PollLoopTest : public ::testing::Test {
 protected:
  int64_t t0() const { return 1'000'000; }  // where a fresh virtual clock starts

  VirtualClock clock;
  PollLoop loop{clock};
  std::vector<std::string> log;
};

TEST_F(PollLoopTest, TimersRunInDueOrderAndTimeJumpsToEach) {
  loop.callAt(t0() + 300, [&] { log.push_back("c@" + std::to_string(clock.nowUs() - t0())); });
  loop.callAt(t0() + 100, [&] { log.push_back("a@" + std::to_string(clock.nowUs() - t0())); });
  loop.callAt(t0() + 100, [&] { log.push_back("b@" + std::to_string(clock.nowUs() - t0())); });

  EXPECT_TRUE(loop.pumpUntil(t0() + 1000));
  EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b@100"}));
  EXPECT_TRUE(loop.pumpUntil(t0() + 1000));
  EXPECT_EQ(log.back(), "c@300");
  // Nothing left: time moves to the deadline and nothing ran.
  EXPECT_FALSE(loop.pumpUntil(t0() + 1000));
  EXPECT_EQ(clock.nowUs(), t0() + 1000);
}

TEST_F(PollLoopTest, DeadlineBeforeNextTimerStopsThere) {
  loop.callAt(t0() + 500, [&] { log.push_back("late"); });
  EXPECT_FALSE(loop.pumpUntil(t0() + 200));
  EXPECT_EQ(clock.nowUs(), t0() + 200);
  EXPECT_TRUE(log.empty());
}

TEST_F(PollLoopTest, DeadlineInThePastNeitherWaitsNorMovesTime) {
  loop.callAt(t0() + 500, [&] { log.push_back("late"); });
  EXPECT_FALSE(loop.pumpUntil(t0() - 10));
  EXPECT_FALSE(loop.pumpOnce());
  EXPECT_EQ(clock.nowUs(), t0());
  EXPECT_TRUE(log.empty());
}

TEST_F(PollLoopTest, EveryRepeatsUntilCancelled) {
  std::vector<int64_t> at;
  EventLoop::Id id = loop.every(10, [&] { at.push_back(clock.nowUs() - t0()); });
  while (at.size() < 3) loop.pumpUntil(t0() + 1'000'000);
  EXPECT_EQ(at, (std::vector<int64_t>{10'000, 20'000, 30'000}));
  loop.cancel(id);
  EXPECT_FALSE(loop.pumpUntil(t0() + 100'000));
  EXPECT_EQ(at.size(), 3u);
}

TEST_F(PollLoopTest, LateRepeatingTimerFiresOnceInsteadOfBursting) {
  int runs = 0;
  loop.every(10, [&] { ++runs; });
  clock.advanceUs(95'000);
  EXPECT_TRUE(loop.pumpOnce());
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(loop.pumpOnce());
}

TEST_F(PollLoopTest, HandlerMayPumpAgain) {
  loop.callAt(t0() + 100, [&] {
    log.push_back("outer in");
    // A wait inside a handler: the later timer runs inside it, exactly once.
    while (clock.nowUs() < t0() + 300) loop.pumpUntil(t0() + 300);
    log.push_back("outer out");
  });
  loop.callAt(t0() + 200, [&] { log.push_back("inner"); });

  loop.pumpUntil(t0() + 100);
  EXPECT_FALSE(loop.pumpUntil(t0() + 400));
  EXPECT_EQ(log, (std::vector<std::string>{"outer in", "inner", "outer out"}));
}

TEST_F(PollLoopTest, NestedPumpDoesNotRunADueTimerTwice) {
  int outer = 0;
  int repeating = 0;
  // Both due at the same moment: the first pumps from inside and so runs the second early.
  loop.callAt(t0() + 1000, [&] {
    ++outer;
    loop.pumpOnce();
  });
  loop.every(1, [&] { ++repeating; });
  loop.pumpUntil(t0() + 1000);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(repeating, 1);
}

TEST_F(PollLoopTest, HandlersMayCancelOthersAndThemselves) {
  EventLoop::Id second = 0;
  EventLoop::Id self = 0;
  int selfRuns = 0;
  loop.callAt(t0() + 100, [&] {
    log.push_back("first");
    loop.cancel(second);
    loop.cancel(424242);  // unknown: ignored
  });
  second = loop.callAt(t0() + 100, [&] { log.push_back("second"); });
  self = loop.every(1, [&] {
    ++selfRuns;
    loop.cancel(self);
  });
  loop.pumpUntil(t0() + 100);
  loop.pumpUntil(t0() + 1000);
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  EXPECT_EQ(selfRuns, 1);
  EXPECT_FALSE(loop.pumpUntil(t0() + 10'000));
}

TEST_F(PollLoopTest, TimerAddedByHandlerRunsInALaterPass) {
  loop.callAt(t0() + 100, [&] {
    log.push_back("first");
    loop.callAt(clock.nowUs(), [&] { log.push_back("added"); });
  });
  EXPECT_TRUE(loop.pumpUntil(t0() + 100));
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  EXPECT_TRUE(loop.pumpOnce());
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST_F(PollLoopTest, ReadableDescriptorRunsWithoutMovingVirtualTime) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  EventLoop::Id watch = 0;
  watch = loop.watchReadable(fds[0], [&](short revents) {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    loop.cancel(watch);
  });
  EXPECT_FALSE(loop.pumpOnce());
  ASSERT_EQ(write(fds[1], "hi", 2), 2);
  EXPECT_TRUE(loop.pumpUntil(t0() + 1'000'000));
  EXPECT_EQ(got, "hi");
  EXPECT_EQ(clock.nowUs(), t0());
  // The watch cancelled itself: more bytes wake nobody.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_FALSE(loop.pumpOnce());
  close(fds[0]);
  close(fds[1]);
}

TEST_F(PollLoopTest, RunEndsWhenQuitIsCalled) {
  int runs = 0;
  loop.every(250, [&] {
    if (++runs == 4) loop.quit();
  });
  loop.run();
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(clock.nowUs(), t0() + 1'000'000);
}

TEST(VirtualClockTest, SecondsSinceMidnightWrapsAtMidnight) {
  VirtualClock clock(86'399.5);
  EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 0.5);  // starts one second in
  clock.advanceUs(250'000);
  EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 0.75);
}

TEST(VirtualClockTest, TickWrapsAndElapsedSeesAcrossTheWrap) {
  VirtualClock clock;
  clock.setTickOffsetMs(0xFFFFFFFFLL - 1000 - 50);  // 50 ms before the wrap
  uint32_t start = clock.tickMs();
  clock.sleepMs(100);
  EXPECT_LT(clock.tickMs(), start);
  EXPECT_TRUE(tickElapsed(start, clock.tickMs(), 99));
  EXPECT_FALSE(tickElapsed(start, clock.tickMs(), 100));
}

}  // namespace
}  // namespace platform
