// What tavixctl does with a control once it exists: check every call first, then set the trace
// level and port, then run the calls in order, stopping early when asked to.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/control.h"
#include "platform/event_loop.h"
#include "tools/tavixctl/console.h"

namespace tavixctl {

struct SessionPlan {
  bool list = false;
  // Calls made quietly before the others: the trace setting and the port ("CommPort=3"),
  // each with the option it came from.
  std::vector<std::pair<std::string, std::string>> setup;
  std::vector<std::string> calls;
};

// Returns the exit status. `stopRequested` is asked before each call.
int runSession(automation::Control& control, const SessionPlan& plan, platform::EventLoop& loop,
               const std::function<bool()>& stopRequested, Console console);

}  // namespace tavixctl
