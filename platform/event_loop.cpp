/*
 * Runs the base loop until quit and implements PollLoop: one counter hands out rising ids to
 * timers and watches alike, so cancel can pass any id to both tables. run() clears the quit flag
 * when it ends, so the loop can run again.
 */
#include "platform/event_loop.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace platform {

namespace {

// A deadline no run ever reaches, kept far from the limit so that sums cannot overflow.
constexpr int64_t kFarFutureUs = std::numeric_limits<int64_t>::max() / 4;

}  // namespace

EventLoop::~EventLoop() = default;

void EventLoop::run() {
  while (!quit_) pumpUntil(kFarFutureUs);
  quit_ = false;
}

EventLoop::Id PollLoop::callAt(int64_t dueUs, Callback cb) {
  Id id = nextId_++;
  timers_.add(id, dueUs, 0, std::move(cb));
  return id;
}

EventLoop::Id PollLoop::every(uint32_t intervalMs, Callback cb) {
  Id id = nextId_++;
  timers_.addEvery(id, clock_.nowUs(), intervalMs, std::move(cb));
  return id;
}

EventLoop::Id PollLoop::watchReadable(int fd, FdCallback cb) {
  Id id = nextId_++;
  watches_.add(id, fd, std::move(cb));
  return id;
}

void PollLoop::cancel(Id id) {
  // An id is either a timer or a watch; the table that does not hold it ignores it.
  timers_.cancel(id);
  watches_.remove(id);
}

bool PollLoop::pumpUntil(int64_t deadlineUs) {
  return pumpOwnLoop(clock_, timers_, watches_, [this] { return runDueTimers(); }, deadlineUs);
}

}  // namespace platform
