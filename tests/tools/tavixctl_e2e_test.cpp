// tavixctl as a user runs it: the real program, the real bus control library, and the
// simulated unit either in process or served by tavix-sim on a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

// tavix-sim, serving until its standard input closes.
class SimProcess {
 public:
  SimProcess() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(kSim.c_str(), kSim.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') device_ += c;
    close(out[0]);
  }
  ~SimProcess() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  const std::string& device() const { return device_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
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

}  // namespace
