#include "tools/tavixctl/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tavixctl {
namespace {

volatile sig_atomic_t gCaught = 0;
volatile sig_atomic_t gWakeFd = -1;
struct sigaction gOldInt, gOldTerm;

void onSignal(int signal) {
  int savedErrno = errno;
  if (gCaught == 0) gCaught = signal;
  if (gWakeFd >= 0) {
    char byte = 1;
    ssize_t ignored = write(gWakeFd, &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void setNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

SignalWatch::SignalWatch(platform::EventLoop& loop) : loop_(loop) {
  gCaught = 0;
  if (pipe(pipe_) == 0) {
    setNonBlocking(pipe_[0]);
    setNonBlocking(pipe_[1]);
    gWakeFd = pipe_[1];
    int readFd = pipe_[0];
    watch_ = loop_.watchReadable(readFd, [readFd](short) {
      char buffer[64];
      while (read(readFd, buffer, sizeof buffer) > 0) {
      }
    });
  }
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &gOldInt);
  sigaction(SIGTERM, &action, &gOldTerm);
}

SignalWatch::~SignalWatch() {
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
  gWakeFd = -1;
  if (watch_) loop_.cancel(watch_);
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

int SignalWatch::caught() const {
  return gCaught;
}

}  // namespace tavixctl
