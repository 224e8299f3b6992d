/*
 * Keeps read watches by id, polls their descriptors and runs the ready handlers. pumpOwnLoop
 * combines this with the timer table into one pump step that either runs something ready, waits
 * for it, or moves a virtual clock forward.
 */
#include "platform/descriptor_watches.h"

#include <poll.h>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace platform {

void DescriptorWatches::add(Id id, int fd, FdCallback cb) {
  // Adding under an id already in use replaces that watch.
  watches_[id] = Watch{fd, std::make_shared<FdCallback>(std::move(cb))};
}

int DescriptorWatches::fdOf(Id id) const {
  auto it = watches_.find(id);
  return it == watches_.end() ? -1 : it->second.fd;
}

void DescriptorWatches::run(Id id, short revents) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  // The local copy keeps the handler alive while it runs, even when it removes its own watch.
  std::shared_ptr<FdCallback> cb = it->second.cb;
  (*cb)(revents);
}

bool DescriptorWatches::poll(int64_t timeoutUs) {
  // The ids and the descriptors are taken in the same order, so entry i of one belongs to entry i
  // of the other.
  std::vector<Id> ids;
  std::vector<pollfd> fds;
  ids.reserve(watches_.size());
  fds.reserve(watches_.size());
  for (const auto& [id, w] : watches_) {
    ids.push_back(id);
    fds.push_back(pollfd{w.fd, POLLIN, 0});
  }

  // A negative timeout counts as 0; 1,500,000 us becomes 1 s and 500,000,000 ns.
  timeoutUs = std::max<int64_t>(timeoutUs, 0);
  timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000),
                   static_cast<long>(timeoutUs % 1'000'000) * 1000L};
  if (ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0) return false;

  bool ran = false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0 || !watches_.count(ids[i])) continue;
    run(ids[i], fds[i].revents);
    ran = true;
  }
  return ran;
}

bool pumpOwnLoop(Clock& clock, const TimerTable& timers, DescriptorWatches& watches,
                 const std::function<bool()>& runDueTimers, int64_t deadlineUs) {
  bool ran = runDueTimers();
  // Both the timers and the descriptors are looked at before deciding to wait; poll(0) does not
  // block.
  ran = watches.poll(0) || ran;
  if (ran) return true;

  if (clock.isVirtual()) {
    // A virtual clock jumps to the earlier of the next timer and the deadline, and descriptors are
    // not waited on.
    static_cast<VirtualClock&>(clock).advanceToUs(std::min(timers.nextDueUs(), deadlineUs));
    return runDueTimers();
  }

  while (true) {
    const int64_t now = clock.nowUs();
    if (now >= deadlineUs) return false;
    // A signal or a timeout ends the poll early: the clock is looked at again.
    ran = watches.poll(std::min(timers.nextDueUs(), deadlineUs) - now);
    ran = runDueTimers() || ran;
    if (ran) return true;
  }
}

}  // namespace platform
