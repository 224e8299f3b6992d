// The host's message pump. Controls never spin: a wait asks the loop to deliver whatever is
// ready and, when nothing is, to block until a descriptor becomes readable, a timer falls due
// or the caller's deadline passes. Handlers may pump the loop again from inside (re-entry is how
// a service request reaches the driver while a bus transaction waits).
//
// PollLoop is the headless implementation (poll() on descriptors, a TimerTable). On a
// virtual clock it never sleeps: when nothing is ready it moves the clock to the next due time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/descriptor_watches.h"
#include "platform/timer_table.h"

namespace platform {

class EventLoop {
 public:
  using Callback = std::function<void()>;
  using FdCallback = std::function<void(short revents)>;
  using Id = uint64_t;

  virtual ~EventLoop();

  virtual Clock& clock() = 0;

  // Runs every handler that is ready. When none was, blocks until one is ready or the clock
  // reaches deadlineUs, and runs what became ready. Returns true when a handler ran.
  virtual bool pumpUntil(int64_t deadlineUs) = 0;
  // Runs what is ready now, without blocking.
  bool pumpOnce() { return pumpUntil(clock().nowUs()); }

  // A one-shot call at a monotonic time (microseconds, the clock's nowUs scale).
  virtual Id callAt(int64_t dueUs, Callback cb) = 0;
  // A call every intervalMs, until cancelled.
  virtual Id every(uint32_t intervalMs, Callback cb) = 0;
  virtual Id watchReadable(int fd, FdCallback cb) = 0;
  // Cancels a timer or a watch; unknown ids are ignored.
  virtual void cancel(Id id) = 0;

  // Pumps until quit() is called (hosts without a window system).
  void run();
  void quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // A token that expires with the loop, for objects that may outlive it.
  std::weak_ptr<void> lifetime() const { return alive_; }

  // The host ends its controls from a handler that runs inside a control's wait, and the process
  // ends as soon as that handler returns (the display went away): the calls waiting below will
  // never resume, so a control may take over what they hold instead of refusing the host's last
  // calls (the bus link reads off the reply still due and runs the new transaction).
  void abandonCallsBelow() { callsBelowAbandoned_ = true; }
  bool callsBelowAbandoned() const { return callsBelowAbandoned_; }

 private:
  bool quit_ = false;
  bool callsBelowAbandoned_ = false;
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

class PollLoop final : public EventLoop {
 public:
  explicit PollLoop(Clock& clock) : clock_(clock) {}

  Clock& clock() override { return clock_; }
  bool pumpUntil(int64_t deadlineUs) override;
  Id callAt(int64_t dueUs, Callback cb) override;
  Id every(uint32_t intervalMs, Callback cb) override;
  Id watchReadable(int fd, FdCallback cb) override;
  void cancel(Id id) override;

 private:
  bool runDueTimers() { return timers_.runDue(clock_.nowUs()); }

  Clock& clock_;
  Id nextId_ = 1;
  TimerTable timers_;
  DescriptorWatches watches_;
};

}  // namespace platform
