// Signals reach the program through the loop: a raised signal wakes a pump, the program is told
// once with the first signal, and the earlier handlers return when the watch goes.
#include "platform/signal_watch.h"

#include <signal.h>

#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

class SignalWatchTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  PollLoop loop{clock};
};

TEST_F(SignalWatchTest, FirstSignalIsToldOnceOnTheLoop) {
  std::vector<int> told;
  SignalWatch watch(loop, [&](int signal) { told.push_back(signal); });
  EXPECT_EQ(watch.caught(), 0);
  ::raise(SIGTERM);
  // Noted at once, told only when the loop runs.
  EXPECT_EQ(watch.caught(), SIGTERM);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(loop.pumpOnce());
  EXPECT_EQ(told, std::vector<int>{SIGTERM});
  ::raise(SIGINT);
  loop.pumpOnce();
  EXPECT_EQ(watch.caught(), SIGTERM);
  EXPECT_EQ(told, std::vector<int>{SIGTERM});
  EXPECT_EQ(SignalWatch::exitStatus(SIGINT), 130);
  EXPECT_EQ(SignalWatch::exitStatus(SIGTERM), 143);
}

// Each way a program is told to end, a closed terminal and a quit key included.
TEST_F(SignalWatchTest, EveryEndingSignalIsToldWithItsExitStatus) {
  const std::pair<int, int> cases[] = {
      {SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
  for (const auto& [signal, status] : cases) {
    std::vector<int> told;
    SignalWatch watch(loop, [&](int caught) { told.push_back(caught); });
    ::raise(signal);
    EXPECT_TRUE(loop.pumpOnce()) << signal;
    EXPECT_EQ(told, std::vector<int>{signal});
    EXPECT_EQ(SignalWatch::exitStatus(signal), status);
  }
}

// Writing to a reader that went away must fail as a write, not end the process.
TEST_F(SignalWatchTest, SigpipeIsIgnoredWhileWatching) {
  struct sigaction before;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &before), 0);
  {
    SignalWatch watch(loop);
    struct sigaction during;
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &during), 0);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    ::raise(SIGPIPE);
    EXPECT_EQ(watch.caught(), 0);
  }
  struct sigaction after;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(SignalWatchTest, WithoutACallbackOnlyNotesAndTheOldHandlerComesBack) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before;
  ASSERT_EQ(sigaction(SIGINT, &ignore, &before), 0);
  {
    SignalWatch watch(loop);
    ::raise(SIGINT);
    EXPECT_TRUE(loop.pumpOnce());
    EXPECT_EQ(watch.caught(), SIGINT);
  }
  struct sigaction after;
  ASSERT_EQ(sigaction(SIGINT, &before, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  // A fresh watch starts clean.
  SignalWatch again(loop);
  EXPECT_EQ(again.caught(), 0);
  EXPECT_FALSE(loop.pumpOnce());
}

}  // namespace
}  // namespace platform
