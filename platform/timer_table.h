// The timers of a message pump: one-shot and repeating calls by due time, shared by the headless
// loop and the Qt loop so that both order, reschedule and survive re-entry the same way.
//
// Callbacks may cancel their own timer or others, add timers, or pump the loop again (and so run
// this table again from inside one of its own calls).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class TimerTable {
 public:
  using Id = uint64_t;
  using Callback = std::function<void()>;

  // Told when a timer gets a (new) due time and when it leaves the table, for a loop that keeps
  // a system timer armed beside each entry. Either may be empty.
  struct Watchers {
    std::function<void(Id, int64_t dueUs)> scheduled;
    std::function<void(Id)> removed;
  };

  static constexpr int64_t kNoTimerUs = INT64_MAX;

  TimerTable() = default;
  explicit TimerTable(Watchers watchers) : watchers_(std::move(watchers)) {}

  // intervalUs 0 is one-shot.
  void add(Id id, int64_t dueUs, int64_t intervalUs, Callback cb);
  // A repeating timer whose first call is one interval after nowUs. A zero interval would make
  // the loop spin; a millisecond is the tick's grain.
  void addEvery(Id id, int64_t nowUs, uint32_t intervalMs, Callback cb);
  // Unknown ids are ignored. True when the timer was there.
  bool cancel(Id id);

  // The earliest due time, or kNoTimerUs.
  int64_t nextDueUs() const;
  // The timers due at nowUs, earliest first (ties by id, so in the order they were added).
  std::vector<Id> dueAt(int64_t nowUs) const;
  // Runs one timer if it is still there and due at nowUs; a timer not due is rescheduled with
  // the watchers (a system timer that woke early is armed again). True when its callback ran.
  bool runIfDue(Id id, int64_t nowUs);
  // Runs every timer due at nowUs, earliest first. Each is looked up again right before its call,
  // so one cancelled or already run by a nested pump is passed over; one added during the pass
  // waits for the next. True when a callback ran.
  bool runDue(int64_t nowUs);

 private:
  struct Timer {
    int64_t dueUs;
    int64_t intervalUs;  // 0 for one-shot
    std::shared_ptr<Callback> cb;
  };

  void scheduled(Id id, int64_t dueUs) const {
    if (watchers_.scheduled) watchers_.scheduled(id, dueUs);
  }

  Watchers watchers_;
  std::map<Id, Timer> timers_;
};

}  // namespace platform
