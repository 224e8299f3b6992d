// The descriptors a message pump watches for reading, and the pump a loop runs by itself when no
// window system serves it: shared by the headless loop and by the Qt loop once it has left Qt,
// so that both wait, re-enter and jump virtual time the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/clock.h"
#include "platform/timer_table.h"

namespace platform {

class DescriptorWatches {
 public:
  using Id = uint64_t;
  using FdCallback = std::function<void(short revents)>;

  void add(Id id, int fd, FdCallback cb);
  // Unknown ids are ignored.
  void remove(Id id) { watches_.erase(id); }
  // The descriptor of a watch, or -1.
  int fdOf(Id id) const;
  // Runs the handler of a watch, held for the call: the handler may cancel its own watch.
  void run(Id id, short revents);

  // Waits up to timeoutUs (0: only looks) for any watched descriptor to become ready and runs the
  // handlers of those that are, each looked up again first (an earlier handler may have
  // cancelled it). True when a handler ran; a timeout or a signal gives false.
  bool poll(int64_t timeoutUs);

 private:
  struct Watch {
    int fd;
    std::shared_ptr<FdCallback> cb;
  };
  std::map<Id, Watch> watches_;
};

// Runs what is ready now; when nothing was, blocks in poll() until a descriptor is ready, a timer
// falls due or the clock reaches deadlineUs. On a virtual clock it never waits: it moves the
// clock to whatever happens next. `runDueTimers` runs the timers due now and tells whether one
// ran. True when a handler ran.
bool pumpOwnLoop(Clock& clock, const TimerTable& timers, DescriptorWatches& watches,
                 const std::function<bool()>& runDueTimers, int64_t deadlineUs);

}  // namespace platform
