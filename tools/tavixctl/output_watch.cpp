#include "tools/tavixctl/output_watch.h"

#include <poll.h>
#include <sys/stat.h>

namespace tavixctl {

OutputWatch::OutputWatch(platform::EventLoop& loop, std::ostream& out, int fd)
    : loop_(loop), out_(out) {
  struct stat st;
  // Only a pipe's write end is never readable, so that watching it wakes the loop for nothing
  // but its reader going away; a terminal or a file is left to the failed write.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  watch_ = loop_.watchReadable(fd, [this](short revents) {
    if (revents & (POLLERR | POLLHUP)) readerGone_ = true;
    // Readable after all (a FIFO opened for both ends): watching it would only spin.
    stopWatching();
  });
}

OutputWatch::~OutputWatch() {
  stopWatching();
}

void OutputWatch::stopWatching() {
  if (watch_) loop_.cancel(watch_);
  watch_ = 0;
}

}  // namespace tavixctl
