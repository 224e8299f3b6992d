// SIGINT and SIGTERM for the host: the handler only notes the signal and writes a byte to a
// pipe the loop watches, so that a wait inside a control wakes up; the host finishes the
// current call, runs no further ones and ends the control properly. One watch at a time.
#pragma once

#include "platform/event_loop.h"

namespace tavixctl {

class SignalWatch {
 public:
  explicit SignalWatch(platform::EventLoop& loop);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal caught (SIGINT or SIGTERM), or 0.
  int caught() const;
  // The exit status of a program ended by `signal` (130 for SIGINT, 143 for SIGTERM).
  static int exitStatus(int signal) { return 128 + signal; }

 private:
  platform::EventLoop& loop_;
  platform::EventLoop::Id watch_ = 0;
  int pipe_[2] = {-1, -1};
};

}  // namespace tavixctl
