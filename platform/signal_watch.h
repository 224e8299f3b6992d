// The signals that end a program on the host's loop (SIGINT, SIGTERM, SIGHUP when its terminal
// closes, SIGQUIT): the handler only notes the signal and writes a byte to a pipe the loop
// watches, so that a wait inside a call wakes up; the program is told on the host's thread, from
// the loop, once, and ends its control properly. SIGPIPE is ignored meanwhile, so that output to
// a reader that went away is a failed write the program sees, not the end of the process. One
// watch at a time; the handlers that were in place come back when the watch goes.
#pragma once

#include <functional>

#include "platform/event_loop.h"

namespace platform {

class SignalWatch {
 public:
  // onSignal (may be empty) runs on the loop for the first signal caught, and only once.
  explicit SignalWatch(EventLoop& loop, std::function<void(int signal)> onSignal = nullptr);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal caught, or 0: also when the loop has not run since.
  int caught() const;
  // The exit status of a program ended by `signal` (129 for SIGHUP, 130 for SIGINT, 131 for
  // SIGQUIT, 143 for SIGTERM).
  static int exitStatus(int signal) { return 128 + signal; }

 private:
  EventLoop& loop_;
  std::function<void(int)> onSignal_;
  EventLoop::Id watch_ = 0;
  int pipe_[2] = {-1, -1};
  bool told_ = false;
};

}  // namespace platform
