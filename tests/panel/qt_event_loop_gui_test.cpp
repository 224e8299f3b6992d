// The Qt message pump on real time (and once on virtual time): timers run no earlier than due,
// descriptors wake it, a wait with nothing to do ends at its deadline, and handlers may cancel
// themselves or pump again from inside.
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panel/qt/qt_event_loop.h"

namespace panel {
namespace {

constexpr int64_t kPatienceUs = 5'000'000;  // only reached when something is broken

class QtEventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever Qt still had queued from earlier tests is not ours to count.
    for (int i = 0; i < 100 && loop.pumpOnce(); ++i) {
    }
  }
  // Pumps until `done` or until the patience runs out.
  template <class Done>
  void pumpUntilDone(Done done) {
    int64_t deadline = clock.nowUs() + kPatienceUs;
    while (!done() && clock.nowUs() < deadline) loop.pumpUntil(deadline);
  }
  void pumpFor(int64_t us) {
    int64_t end = clock.nowUs() + us;
    while (clock.nowUs() < end) loop.pumpUntil(end);
  }

  platform::RealClock clock;
  QtEventLoop loop{clock};
};

TEST_F(QtEventLoopTest, CallAtRunsNoEarlierThanItsTime) {
  for (int64_t offsetUs : {20'000, 0, -1'000}) {
    SCOPED_TRACE(offsetUs);
    int64_t due = clock.nowUs() + offsetUs;
    int64_t ranAt = 0;
    int runs = 0;
    loop.callAt(due, [&] {
      ranAt = clock.nowUs();
      ++runs;
    });
    pumpUntilDone([&] { return runs > 0; });
    EXPECT_EQ(runs, 1);
    EXPECT_GE(ranAt, due);
  }
}

TEST_F(QtEventLoopTest, EveryRepeatsUntilCancelledFromItsOwnCallback) {
  int runs = 0;
  platform::EventLoop::Id id = 0;
  id = loop.every(5, [&] {
    if (++runs == 3) loop.cancel(id);
  });
  pumpUntilDone([&] { return runs >= 3; });
  pumpFor(30'000);
  EXPECT_EQ(runs, 3);
  loop.cancel(id);      // already gone
  loop.cancel(id + 7);  // never given
}

TEST_F(QtEventLoopTest, PumpReturnsFalseAtItsDeadlineWhenNothingHappens) {
  int runs = 0;
  int64_t deadline = clock.nowUs() + 20'000;
  loop.callAt(deadline + 1'000'000, [&] { ++runs; });
  EXPECT_FALSE(loop.pumpUntil(deadline));
  EXPECT_GE(clock.nowUs(), deadline);
  EXPECT_EQ(runs, 0);
}

// A reader that cancels its watch on hang-up, as the serial port does.
TEST_F(QtEventLoopTest, WatchFiresOnAByteAndOnHangUpAndMayCancelItself) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<short> seen;
  std::string got;
  platform::EventLoop::Id id = 0;
  id = loop.watchReadable(fds[0], [&](short revents) {
    seen.push_back(revents);
    char c;
    if (read(fds[0], &c, 1) == 1)
      got += c;
    else
      loop.cancel(id);
  });

  EXPECT_FALSE(loop.pumpOnce());
  EXPECT_TRUE(seen.empty());

  ASSERT_EQ(write(fds[1], "x", 1), 1);
  pumpUntilDone([&] { return !got.empty(); });
  EXPECT_EQ(got, "x");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0] & POLLIN);

  close(fds[1]);
  pumpUntilDone([&] { return seen.size() >= 2; });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1] & POLLHUP);
  // The hung-up descriptor stays readable, but nobody watches it any more.
  EXPECT_FALSE(loop.pumpUntil(clock.nowUs() + 20'000));
  EXPECT_EQ(seen.size(), 2u);
  close(fds[0]);
}

// The bus link waits for a reply inside the handler of the byte that asked for it.
TEST_F(QtEventLoopTest, WatchHandlerMayWaitForMoreOfItsOwnDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  loop.watchReadable(fds[0], [&](short) {
    char c;
    if (read(fds[0], &c, 1) != 1) return;
    got += c;
    if (c != 'a') return;
    loop.callAt(clock.nowUs() + 5'000, [&] { ASSERT_EQ(write(fds[1], "b", 1), 1); });
    pumpUntilDone([&] { return got.size() >= 2; });
    got += '.';
  });
  ASSERT_EQ(write(fds[1], "a", 1), 1);
  pumpUntilDone([&] { return got.size() >= 3; });
  EXPECT_EQ(got, "ab.");
  close(fds[0]);
  close(fds[1]);
}

// After the display has gone the loop keeps serving the controls by itself, Qt left alone.
TEST_F(QtEventLoopTest, AfterLeavingQtTimersAndDescriptorsAreStillServed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int ticks = 0;
  std::string got;
  const platform::EventLoop::Id armed = loop.every(5, [&] { ++ticks; });
  loop.watchReadable(fds[0], [&](short) {
    char c;
    if (read(fds[0], &c, 1) == 1) got += c;
  });
  loop.leaveQt();
  loop.callAt(clock.nowUs() + 10'000, [&] { ASSERT_EQ(write(fds[1], "z", 1), 1); });
  pumpUntilDone([&] { return ticks >= 3 && !got.empty(); });
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(got, "z");
  loop.cancel(armed);
  const int before = ticks;
  EXPECT_FALSE(loop.pumpUntil(clock.nowUs() + 20'000));
  EXPECT_EQ(ticks, before);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(QtEventLoopTest, HandlerMayPumpAgain) {
  std::vector<std::string> log;
  int64_t t = clock.nowUs();
  bool innerRan = false;
  loop.callAt(t + 5'000, [&] {
    log.push_back("outer in");
    pumpUntilDone([&] { return innerRan; });
    log.push_back("outer out");
  });
  loop.callAt(t + 15'000, [&] {
    innerRan = true;
    log.push_back("inner");
  });
  pumpUntilDone([&] { return log.size() >= 3; });
  EXPECT_EQ(log, (std::vector<std::string>{"outer in", "inner", "outer out"}));
}

TEST(QtEventLoopVirtualTimeTest, JumpsToTheNextTimerInsteadOfWaiting) {
  platform::VirtualClock clock;
  QtEventLoop loop(clock);
  const int64_t t0 = clock.nowUs();
  const int64_t deadline = t0 + 10'000'000;  // ten virtual seconds, no real ones
  int runs = 0;
  loop.callAt(t0 + 500'000, [&] { ++runs; });

  while (runs == 0 && clock.nowUs() < deadline) loop.pumpUntil(deadline);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(clock.nowUs(), t0 + 500'000);
  while (clock.nowUs() < deadline) loop.pumpUntil(deadline);
  EXPECT_EQ(clock.nowUs(), deadline);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace panel
