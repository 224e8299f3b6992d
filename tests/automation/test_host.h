// The parts a control's site is made of, owned by a test: virtual time, a headless loop, no
// serial routes and prompts that only record what would be shown.
#pragma once

#include "automation/site.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/port_directory.h"
#include "platform/prompts.h"

namespace automation::test {

struct TestHost {
  platform::VirtualClock clock;
  platform::PollLoop loop{clock};
  platform::PortDirectory ports;
  platform::HeadlessPrompts prompts;
  BasicSite site{loop, ports, prompts};
};

}  // namespace automation::test
