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
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using tavix::test::ChildProcess;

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

// tavix-sim, killed if it is still running when the test ends.
class TavixSimProcess {
 public:
  bool start() {
    child_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{std::string(TAVIX_BIN_DIR) + "/tavix-sim"});
    return child_->started();
  }

  std::string firstLine() { return child_->readLine(std::chrono::milliseconds(kWaitMs)); }

  // Closes the program's standard input and waits for it to end; returns its exit status, or
  // -1 when it did not end in time.
  int closeInputAndWait() {
    child_->closeInput();
    // The program's standard output ends when it exits.
    if (!child_->outputEndsWithin(std::chrono::milliseconds(kWaitMs))) return -1;
    const int status = child_->wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::unique_ptr<ChildProcess> child_;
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
