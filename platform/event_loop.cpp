#include "platform/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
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
  watches_[id] = Watch{fd, std::make_shared<FdCallback>(std::move(cb))};
  return id;
}

void PollLoop::cancel(Id id) {
  timers_.cancel(id);
  watches_.erase(id);
}

bool PollLoop::pollDescriptors(int64_t timeoutUs) {
  std::vector<Id> ids;
  std::vector<pollfd> fds;
  ids.reserve(watches_.size());
  fds.reserve(watches_.size());
  for (const auto& [id, w] : watches_) {
    ids.push_back(id);
    fds.push_back(pollfd{w.fd, POLLIN, 0});
  }

  timeoutUs = std::max<int64_t>(timeoutUs, 0);
  timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000),
                   static_cast<long>(timeoutUs % 1'000'000) * 1000L};
  int n = ppoll(fds.data(), fds.size(), &timeout, nullptr);
  if (n <= 0) return false;  // timeout, or a signal: the caller looks at the clock again

  bool ran = false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto it = watches_.find(ids[i]);
    if (it == watches_.end()) continue;  // cancelled by an earlier handler
    std::shared_ptr<FdCallback> cb = it->second.cb;
    (*cb)(fds[i].revents);
    ran = true;
  }
  return ran;
}

bool PollLoop::pumpUntil(int64_t deadlineUs) {
  bool ran = runDueTimers();
  ran = pollDescriptors(0) || ran;
  if (ran) return true;

  if (clock_.isVirtual()) {
    // Virtual time never waits: it jumps to whatever happens next.
    auto& virtualClock = static_cast<VirtualClock&>(clock_);
    virtualClock.advanceToUs(std::min(timers_.nextDueUs(), deadlineUs));
    return runDueTimers();
  }

  while (true) {
    int64_t now = clock_.nowUs();
    if (now >= deadlineUs) return false;
    int64_t wake = std::min(timers_.nextDueUs(), deadlineUs);
    ran = pollDescriptors(wake - now);
    ran = runDueTimers() || ran;
    if (ran) return true;
  }
}

}  // namespace platform
