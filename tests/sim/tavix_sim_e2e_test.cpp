// tavix-sim as a host sees it: a real pseudo-terminal and real time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

constexpr int kWaitMs = 5000;  // generous: the machine is shared

// Reads from `fd` until `done` says so, the descriptor ends or kWaitMs pass. `ended` tells
// whether it ended.
template <typename Done>
std::string readUntil(int fd, Done done, bool* ended = nullptr) {
  std::string got;
  if (ended) *ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!done(got)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      if (ended) *ended = true;
      break;
    }
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

class TavixSimProcess {
 public:
  bool start() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      const std::string path = std::string(TAVIX_BIN_DIR) + "/tavix-sim";
      execl(path.c_str(), "tavix-sim", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    return true;
  }

  ~TavixSimProcess() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string firstLine() {
    std::string line =
        readUntil(stdout_, [](const std::string& s) { return s.find('\n') != std::string::npos; });
    return line.substr(0, line.find('\n'));
  }

  // Closes the program's standard input and waits for it to end; returns its exit status, or
  // -1 when it did not end in time.
  int closeInputAndWait() {
    close(stdin_);
    stdin_ = -1;
    // The program's standard output ends when it exits.
    bool ended = false;
    readUntil(
        stdout_, [](const std::string&) { return false; }, &ended);
    if (!ended) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
};

TEST(TavixSimE2eTest, ServesTheBusControllerOnAPseudoTerminalUntilInputCloses) {
  TavixSimProcess sim;
  ASSERT_TRUE(sim.start());
  const std::string device = sim.firstLine();
  ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;

  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << device << ": " << std::strerror(errno);
  termios tio{};
  ASSERT_EQ(tcgetattr(fd, &tio), 0);
  cfmakeraw(&tio);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);

  const unsigned char frame[] = {0x30, 0x10, 0x55, 0xC7};
  ASSERT_EQ(write(fd, frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
  const std::string reply = readUntil(fd, [](const std::string& s) { return s.size() >= 2; });
  EXPECT_EQ(reply, std::string("\x00\x2B", 2));
  close(fd);

  EXPECT_EQ(sim.closeInputAndWait(), 0);
}

}  // namespace
