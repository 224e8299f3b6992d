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
