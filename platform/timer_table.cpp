#include "platform/timer_table.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr int64_t kMinIntervalUs = 1000;

}  // namespace

void TimerTable::add(Id id, int64_t dueUs, int64_t intervalUs, Callback cb) {
  timers_[id] = Timer{dueUs, intervalUs, std::make_shared<Callback>(std::move(cb))};
  scheduled(id, dueUs);
}

void TimerTable::addEvery(Id id, int64_t nowUs, uint32_t intervalMs, Callback cb) {
  int64_t intervalUs = std::max<int64_t>(int64_t{intervalMs} * 1000, kMinIntervalUs);
  add(id, nowUs + intervalUs, intervalUs, std::move(cb));
}

bool TimerTable::cancel(Id id) {
  if (timers_.erase(id) == 0) return false;
  if (watchers_.removed) watchers_.removed(id);
  return true;
}

int64_t TimerTable::nextDueUs() const {
  int64_t next = kNoTimerUs;
  for (const auto& [id, t] : timers_) next = std::min(next, t.dueUs);
  return next;
}

std::vector<TimerTable::Id> TimerTable::dueAt(int64_t nowUs) const {
  std::vector<std::pair<int64_t, Id>> due;
  for (const auto& [id, t] : timers_)
    if (t.dueUs <= nowUs) due.emplace_back(t.dueUs, id);
  std::sort(due.begin(), due.end());
  std::vector<Id> ids;
  ids.reserve(due.size());
  for (const auto& [dueUs, id] : due) ids.push_back(id);
  return ids;
}

bool TimerTable::runIfDue(Id id, int64_t nowUs) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  Timer& t = it->second;
  if (t.dueUs > nowUs) {
    // Not yet (a system timer woke a little early), or already run and rescheduled by a nested
    // pump.
    scheduled(id, t.dueUs);
    return false;
  }
  // Held for the call: the callback may cancel its own timer.
  std::shared_ptr<Callback> cb = t.cb;
  if (t.intervalUs > 0) {
    // A late repeating timer fires once and keeps its rhythm; it does not burst to catch up.
    t.dueUs += t.intervalUs;
    if (t.dueUs <= nowUs) t.dueUs = nowUs + t.intervalUs;
    scheduled(id, t.dueUs);
  } else {
    timers_.erase(it);
    if (watchers_.removed) watchers_.removed(id);
  }
  (*cb)();
  return true;
}

bool TimerTable::runDue(int64_t nowUs) {
  bool ran = false;
  for (Id id : dueAt(nowUs)) ran = runIfDue(id, nowUs) || ran;
  return ran;
}

}  // namespace platform
