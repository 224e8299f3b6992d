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

std::string readLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// tavix-sim, serving until its standard input closes; with `report`, it then prints what
// reaches the unit's terminals.
class SimProcess {
 public:
  explicit SimProcess(bool report = false) {
    int in[2], out[2];
    // Close-on-exec, so that programs started beside this one do not hold its pipes open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(kSim.c_str(), kSim.c_str(), report ? "--report" : static_cast<char*>(nullptr),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    device_ = readLine(stdout_);
  }
  ~SimProcess() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  const std::string& device() const { return device_; }
  // Ends the simulator; its report line.
  std::string report() {
    close(stdin_);
    stdin_ = -1;
    return readLine(stdout_);
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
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
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    execl(kCtl.c_str(), kCtl.c_str(), "--simulate", "Connect", "StartupUnit True",
          "TerminalSetFunction 1 3", "TerminalSetRange 1 2", "TerminalSetOutput 1 1000 True True",
          "TerminalGetFunction 1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char c;
  bool interrupted = false;
  while (read(out[0], &c, 1) == 1) {
    text += c;
    if (!interrupted && text.find("RampWindow up:") != std::string::npos && c == '\n') {
      kill(pid, SIGINT);
      interrupted = true;
    }
  }
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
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
    int out[2], err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const std::string ramp = std::string("TerminalSetOutput 1 1000 True ") + c.window;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]);
      close(err[0]);
      // The method trace shows when the ramp has begun.
      execl(kCtl.c_str(), kCtl.c_str(), "--device", sim.device().c_str(), "--trace", "129",
            "Connect", "StartupUnit True", "TerminalSetFunction 1 3", "TerminalSetRange 1 2",
            ramp.c_str(), "TerminalGetFunction 1", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Read up to the ramp's start; the child's output is line-buffered by its own flushes.
    std::string text;
    bool done = false;
    char ch;
    while (!done && read(out[0], &ch, 1) == 1) {
      text += ch;
      done = ch == '\n' && text.find(">TerminalSetOutput") != std::string::npos;
    }
    ASSERT_TRUE(done) << text;
    if (c.way == Way::Signal) {
      kill(pid, c.signal);
    } else {
      close(out[0]);
      out[0] = -1;
    }
    if (out[0] >= 0) {
      char buf[4096];
      ssize_t n;
      while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, n);
      close(out[0]);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    std::string problems;
    {
      char buf[4096];
      ssize_t n;
      while ((n = read(err[0], buf, sizeof buf)) > 0) problems.append(buf, n);
      close(err[0]);
    }
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), c.status) << text << problems;
    if (c.way == Way::Signal) {
      // The ramp went to zero at once, and no further call ran.
      EXPECT_NE(text.find("TerminalSetOutput -> 61\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("TerminalGetFunction ->"), std::string::npos) << text;
    }
    EXPECT_EQ(sim.report(), "terminals=open source=0 high-voltage=off current=off high-current=off")
        << text << problems;
  };
  std::vector<std::thread> running;
  for (const Case& c : cases) running.emplace_back(runCase, std::cref(c));
  for (std::thread& t : running) t.join();
}

}  // namespace
