// A host that keeps the driver control in a static variable made before the control's
// notifier ends it after the notifier has gone, when the process exits: the control's ending
// (its Error events and letting go of the notifier) must find nothing and do nothing then. The
// sanitizer build is what sees a control that reaches the notifier's remains.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "driver/notifier.h"

namespace driver {
namespace {

struct StaticHost {
  std::shared_ptr<CNotifier> mine;

  ~StaticHost() {
    raiseErrorEvent(61);
    releaseProcessNotifier(mine);
    if (processNotifier()) std::_Exit(3);
    mine.reset();
  }
};

TEST(NotifierAtExit, ControlInAStaticEndsAfterTheNotifier) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    static StaticHost host;  // made before the notifier's slot, so it ends after it
    host.mine = std::make_shared<CNotifier>();
    setProcessNotifier(host.mine);
    std::exit(0);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace driver
