// The parts a headless host makes a control's site of, built in the order each needs the one
// before (clock, loop, ports, prompts, site) and ended in the reverse order. Hosts without a
// screen use it as it stands: tavixctl, the tests and the benchmarks.
//
// The clock says whether the host runs on virtual time (tests) or on real time (benchmarks, the
// command-line host); the prompts say what a form becomes (a record, a line on the output). The
// ports lead to devices by default; a host routes a number to an in-process simulated device it
// owns, which must outlive every control that opened it.
//
// A host that derives from the kit has its own members, among them its controls, ended before
// the site they live in.
#pragma once

#include <string>
#include <utility>

#include "automation/site.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/port_directory.h"
#include "platform/prompts.h"

namespace automation {

template <class ClockType, class PromptsType = platform::HeadlessPrompts>
struct HostKit {
  // settingsFile: where the ports' [Ports] section is read; empty for none. The other arguments
  // go to the prompts.
  template <class... PromptsArgs>
  explicit HostKit(std::string settingsFile = {}, PromptsArgs&&... promptsArgs)
      : ports(std::move(settingsFile)), prompts(std::forward<PromptsArgs>(promptsArgs)...) {}

  HostKit(const HostKit&) = delete;
  HostKit& operator=(const HostKit&) = delete;

  ClockType clock;
  platform::PollLoop loop{clock};
  platform::PortDirectory ports;
  PromptsType prompts;
  BasicSite site{loop, ports, prompts};
};

// Tests: virtual time, prompts recorded.
using VirtualHost = HostKit<platform::VirtualClock>;
// Benchmarks and end-to-end runs: real time, prompts recorded.
using RealHost = HostKit<platform::RealClock>;

}  // namespace automation
