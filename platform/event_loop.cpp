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
constexpr int64_t kNoTimerUs = std::numeric_limits<int64_t>::max();
// every() with a zero interval would make the loop spin; a millisecond is the tick's grain.
constexpr int64_t kMinIntervalUs = 1000;

}  // namespace

EventLoop::~EventLoop() = default;

void EventLoop::run() {
  while (!quit_) pumpUntil(kFarFutureUs);
  quit_ = false;
}

EventLoop::Id PollLoop::callAt(int64_t dueUs, Callback cb) {
  Id id = nextId_++;
  timers_[id] = Timer{dueUs, 0, std::make_shared<Callback>(std::move(cb))};
  return id;
}

EventLoop::Id PollLoop::every(uint32_t intervalMs, Callback cb) {
  int64_t intervalUs = std::max<int64_t>(int64_t{intervalMs} * 1000, kMinIntervalUs);
  Id id = nextId_++;
  timers_[id] =
      Timer{clock_.nowUs() + intervalUs, intervalUs, std::make_shared<Callback>(std::move(cb))};
  return id;
}

EventLoop::Id PollLoop::watchReadable(int fd, FdCallback cb) {
  Id id = nextId_++;
  watches_[id] = Watch{fd, std::make_shared<FdCallback>(std::move(cb))};
  return id;
}

void PollLoop::cancel(Id id) {
  timers_.erase(id);
  watches_.erase(id);
}

int64_t PollLoop::nextDueUs() const {
  int64_t next = kNoTimerUs;
  for (const auto& [id, t] : timers_) next = std::min(next, t.dueUs);
  return next;
}

// Handlers may add, cancel or re-enter; so the due set is taken first and every entry is looked
// up again right before its call. A timer added during this pass waits for the next one.
bool PollLoop::runDueTimers() {
  int64_t now = clock_.nowUs();
  std::vector<std::pair<int64_t, Id>> due;
  for (const auto& [id, t] : timers_)
    if (t.dueUs <= now) due.emplace_back(t.dueUs, id);
  std::sort(due.begin(), due.end());

  bool ran = false;
  for (const auto& [dueUs, id] : due) {
    auto it = timers_.find(id);
    // Gone, or already run (and rescheduled) by a nested pump.
    if (it == timers_.end() || it->second.dueUs > now) continue;
    std::shared_ptr<Callback> cb = it->second.cb;
    if (it->second.intervalUs > 0) {
      // A late repeating timer fires once and keeps its rhythm; it does not burst to catch up.
      Timer& t = it->second;
      t.dueUs += t.intervalUs;
      if (t.dueUs <= now) t.dueUs = now + t.intervalUs;
    } else {
      timers_.erase(it);
    }
    (*cb)();
    ran = true;
  }
  return ran;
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
    virtualClock.advanceToUs(std::min(nextDueUs(), deadlineUs));
    return runDueTimers();
  }

  while (true) {
    int64_t now = clock_.nowUs();
    if (now >= deadlineUs) return false;
    int64_t wake = std::min(nextDueUs(), deadlineUs);
    ran = pollDescriptors(wake - now);
    ran = runDueTimers() || ran;
    if (ran) return true;
  }
}

}  // namespace platform
