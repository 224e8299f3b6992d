// tavixctl as a user runs it: the real program, the real bus control library, and the
// simulated unit either in process or served by tavix-sim on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

Outcome runCommand(const std::string& cmd) {
  Outcome r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

const std::string kCtl = std::string(TAVIX_BIN_DIR) + "/tavixctl";
const std::string kSim = std::string(TAVIX_BIN_DIR) + "/tavix-sim";

using tavix::test::ChildProcess;

// tavix-sim, serving until its standard input closes (also when the object goes, which waits for
// it to end); with `report`, it then prints what reaches the unit's terminals.
class SimProcess {
 public:
  explicit SimProcess(bool report = false)
      : child_(report ? std::vector<std::string>{kSim, "--report"} : std::vector<std::string>{kSim},
               {.killAtEnd = false}),
        device_(child_.readLine()) {}
  const std::string& device() const { return device_; }
  // Ends the simulator; its report line.
  std::string report() {
    child_.closeInput();
    return child_.readLine();
  }

 private:
  ChildProcess child_;
  std::string device_;
};

TEST(TavixctlEndToEnd, BusControlOnTheSimulatedUnitInProcess) {
  Outcome r = runCommand(kCtl +
                     " --control bexa --simulate --trace 4 CommsOpen \"BusWriteByte 16 85\" "
                     "\"BusReadByte 5\"");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("OnDebug 4 (Internal) >48,16,85,199"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BusWriteByte -> 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BusReadByte -> 0 Data="), std::string::npos) << r.out;
}

TEST(TavixctlEndToEnd, BusControlOverAPseudoTerminal) {
  SimProcess sim;
  ASSERT_FALSE(sim.device().empty());
  Outcome r = runCommand(kCtl + " --control bexa --device " + sim.device() +
                     " CommsOpen \"BusWriteByte 250 85\" \"BusReadByte 250\" \"CommsCheck 7\"");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("BusWriteByte -> 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BusReadByte -> 0 Data=85"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CommsCheck -> 0 ByteIn="), std::string::npos) << r.out;
}

TEST(TavixctlEndToEnd, BadCallsAreRefusedBeforeAnythingRuns) {
  for (const char* call : {"\"NoSuchMember 1\"", "\"BusWriteByte 300 1\"",
                           "\"BusWriteByte 1 2 3\"", "\"BusWriteByte x 2\""}) {
    Outcome r = runCommand(kCtl + " --control bexa --simulate CommsOpen " + call);
    EXPECT_EQ(r.status, 2) << call << "\n" << r.out;
    EXPECT_EQ(r.out.find("CommsOpen ->"), std::string::npos) << r.out;
  }
}

TEST(TavixctlEndToEnd, TenVoltsOnTheSimulatedUnit) {
  Outcome r = runCommand(kCtl +
                         " --simulate Connect StartupUnit \"TerminalSetFunction 1 1\" "
                         "\"TerminalSetRange 1 4\" \"TerminalSetOutput 1 10 False False\" "
                         "\"TerminalGetOutput 1\"");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "Connect -> 0\nStartupUnit -> 0\nTerminalSetFunction -> 0\nTerminalSetRange -> 0\n"
            "TerminalSetOutput -> 0\nTerminalGetOutput -> 0 fdOutput=10\n");
}

// Ctrl+C during a high-voltage ramp presses Stop Output: the output goes to zero at once, the
// call answers 61, and the driver control still ends properly.
TEST(TavixctlEndToEnd, InterruptingARampStopsTheOutput) {
  ChildProcess ctl(
      {kCtl, "--simulate", "Connect", "StartupUnit True", "TerminalSetFunction 1 3",
       "TerminalSetRange 1 2", "TerminalSetOutput 1 1000 True True", "TerminalGetFunction 1"},
      {.pipeInput = false, .errors = ChildProcess::Errors::WithOutput});
  std::string text;
  bool interrupted = false;
  while (ctl.readLineInto(text)) {
    if (!interrupted && text.find("RampWindow up:") != std::string::npos) {
      ctl.signal(SIGINT);
      interrupted = true;
    }
  }
  const int st = ctl.wait();
  ASSERT_TRUE(interrupted) << text;
  EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 130) << text;
  EXPECT_NE(text.find("RampWindow stopped\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Error 61"), std::string::npos) << text;
  EXPECT_NE(text.find("TerminalSetOutput -> 61\n"), std::string::npos) << text;
  // The host runs no further call after an interruption.
  EXPECT_EQ(text.find("TerminalGetFunction"), std::string::npos) << text;
}

// Every way a session can end while a high-voltage ramp runs on the unit stops the ramp and
// ends the driver control, whose shutdown switches every output off: a closed terminal
// (SIGHUP), the quit key (SIGQUIT), standard output going away (a pipe into `head` that has
// ended), and Ctrl+C also when no ramp window is shown.
TEST(TavixctlEndToEnd, EveryWayOutOfARampLeavesTheUnitOff) {
  enum class Way { Signal, CloseOutput };
  struct Case {
    const char* name;
    Way way;
    int signal;
    const char* window;
    int status;
  };
  const Case cases[] = {
      {"SIGHUP", Way::Signal, SIGHUP, "True", 129},
      {"SIGQUIT", Way::Signal, SIGQUIT, "True", 131},
      {"stdout closed", Way::CloseOutput, 0, "True", 141},
      {"SIGINT without the ramp window", Way::Signal, SIGINT, "False", 130},
  };
  // The cases run side by side: each spends most of its time in the unit's start-up pauses.
  auto runCase = [](const Case& c) {
    SCOPED_TRACE(c.name);
    SimProcess sim(true);
    ASSERT_FALSE(sim.device().empty());
    const std::string ramp = std::string("TerminalSetOutput 1 1000 True ") + c.window;
    // The method trace shows when the ramp has begun.
    ChildProcess ctl(
        {kCtl, "--device", sim.device(), "--trace", "129", "Connect", "StartupUnit True",
         "TerminalSetFunction 1 3", "TerminalSetRange 1 2", ramp, "TerminalGetFunction 1"},
        {.pipeInput = false, .errors = ChildProcess::Errors::OwnPipe});
    // Read up to the ramp's start; the child's output is line-buffered by its own flushes.
    std::string text;
    bool done = false;
    while (!done && ctl.readLineInto(text))
      done = text.find(">TerminalSetOutput") != std::string::npos;
    ASSERT_TRUE(done) << text;
    if (c.way == Way::Signal) {
      ctl.signal(c.signal);
      text += ctl.readRest();
    } else {
      ctl.closeOutput();
    }
    const int st = ctl.wait();
    const std::string problems = ctl.readErrors();
    EXPECT_EQ(ChildProcess::exitCode(st), c.status) << text << problems;
    if (c.way == Way::Signal) {
      // The ramp went to zero at once, and no further call ran.
      EXPECT_NE(text.find("TerminalSetOutput -> 61\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("TerminalGetFunction ->"), std::string::npos) << text;
    }
    const std::string report = sim.report();
    EXPECT_EQ(report.substr(0, report.find(" source-actual=")),
              "terminals=open source=0 high-voltage=off current=off high-current=off "
              "resistance=off cl=off time-marker=off")
        << text << problems;
  };
  std::vector<std::thread> running;
  for (const Case& c : cases) running.emplace_back(runCase, std::cref(c));
  for (std::thread& t : running) t.join();
}

}  // namespace
