// Standard output as part of the session: once nobody reads it any more (a closed terminal, a
// pipe into `head` that has ended) the session stops as on Ctrl+C, so that the control ends
// and switches the unit off instead of running on unseen. Output counts as lost when a write to
// it failed, or, when it is a pipe, as soon as its reader has gone (poll reports an error on the
// write end), so that a ramp under way stops at once rather than at the next line printed.
#pragma once

#include <ostream>

#include "platform/event_loop.h"

namespace tavixctl {

class OutputWatch {
 public:
  // `fd` is the descriptor under `out`, or -1 when there is none to watch.
  OutputWatch(platform::EventLoop& loop, std::ostream& out, int fd);
  ~OutputWatch();
  OutputWatch(const OutputWatch&) = delete;
  OutputWatch& operator=(const OutputWatch&) = delete;

  bool lost() const { return readerGone_ || out_.fail(); }

 private:
  void stopWatching();

  platform::EventLoop& loop_;
  std::ostream& out_;
  platform::EventLoop::Id watch_ = 0;
  bool readerGone_ = false;
};

}  // namespace tavixctl
