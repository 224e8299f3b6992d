// SIGINT and SIGTERM for the front panel: the handler only notes the signal and writes a byte to
// a pipe that the host's message pump watches; the program is told on the host's thread, from
// the pump, and ends its event loop there. One instance at a time.
#pragma once

#include <functional>

#include "platform/event_loop.h"

namespace panel {

class QuitOnSignal {
 public:
  QuitOnSignal(platform::EventLoop& loop, std::function<void(int signal)> onSignal);
  ~QuitOnSignal();
  QuitOnSignal(const QuitOnSignal&) = delete;
  QuitOnSignal& operator=(const QuitOnSignal&) = delete;

  // The first signal caught, or 0: also when the pump has not run since.
  int caught() const;

 private:
  platform::EventLoop& loop_;
  std::function<void(int)> onSignal_;
  platform::EventLoop::Id watch_ = 0;
  int pipe_[2] = {-1, -1};
  bool told_ = false;
};

}  // namespace panel
