#include "platform/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

volatile sig_atomic_t gCaught = 0;
volatile sig_atomic_t gWakeFd = -1;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
struct sigaction gOldEnding[kEndingCount];
struct sigaction gOldPipe;

void handleSignal(int signal) {
  const int savedErrno = errno;
  if (gCaught == 0) gCaught = signal;
  if (gWakeFd >= 0) {
    const char byte = 1;
    const ssize_t ignored = write(gWakeFd, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void setNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

SignalWatch::SignalWatch(EventLoop& loop, std::function<void(int)> onSignal)
    : loop_(loop), onSignal_(std::move(onSignal)) {
  gCaught = 0;
  if (pipe(pipe_) == 0) {
    setNonBlocking(pipe_[0]);
    setNonBlocking(pipe_[1]);
    gWakeFd = pipe_[1];
    const int readFd = pipe_[0];
    watch_ = loop_.watchReadable(readFd, [this, readFd](short) {
      char buffer[64];
      while (read(readFd, buffer, sizeof buffer) > 0) {
      }
      if (gCaught != 0 && !told_) {
        told_ = true;
        if (onSignal_) onSignal_(gCaught);
      }
    });
  }
  struct sigaction action = {};
  action.sa_handler = handleSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &action, &gOldEnding[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &gOldPipe);
}

SignalWatch::~SignalWatch() {
  for (size_t i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &gOldEnding[i], nullptr);
  sigaction(SIGPIPE, &gOldPipe, nullptr);
  gWakeFd = -1;
  if (watch_) loop_.cancel(watch_);
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

int SignalWatch::caught() const {
  return gCaught;
}

}  // namespace platform
