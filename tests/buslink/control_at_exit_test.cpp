// A host that keeps its control in a static variable ends it during exit, after the thread's
// own storage (where the thread's notifier lives) has gone: the control must end quietly then.
// The sanitizer build is what sees a control that reaches the notifier's remains.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "automation/host_kit.h"
#include "buslink/bexa_control.h"
#include "buslink/notifier.h"

namespace bexa::test {
namespace {

struct StaticHost : automation::VirtualHost {
  automation::ControlPtr control;

  ~StaticHost() {
    control.reset();  // Terminate, then the object goes
    if (threadNotifier()) std::_Exit(3);
  }
};

// Runs `body` in a child process that then exits normally; its exit status.
int exitStatus(void (*body)()) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    body();
    std::exit(0);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return status;
}

TEST(ControlAtExit, ControlInAStaticEndsAfterTheThreadsStorage) {
  int status = exitStatus([] {
    static StaticHost host;  // made before the thread's notifier, so it ends after it
    host.control.reset(new BexaControl(host.site));
    host.control->initialize();
    host.control->initProperties();
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace bexa::test
