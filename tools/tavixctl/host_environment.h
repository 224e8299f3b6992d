// Everything a hosted control lives in: the clock, the loop, the port directory (with the
// simulated unit under --simulate and its frame log), the prompts and the site.
//
// A control library may keep a port open in state of its own after the control has ended
// (the bus control keeps its link per thread, and ending a control does not close it); that
// port still refers to the loop and to the simulated unit. The program therefore keeps its
// environment until the process ends (see main.cpp), after such state has gone.
#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "automation/host_kit.h"
#include "platform/loopback_port.h"
#include "tools/tavixctl/controls.h"
#include "tools/tavixctl/headless_prompts.h"
#include "tools/tavixctl/options.h"

namespace tavixctl {

struct HostEnvironment : automation::HostKit<platform::RealClock, LinePrompts> {
  HostEnvironment(const std::string& settingsFile, std::ostream& out)
      : HostKit(settingsFile, out) {}

  std::ofstream simLog;
  std::unique_ptr<platform::LoopbackDevice> device;
};

// Builds the environment the options ask for; null, with the reason, when it cannot.
std::unique_ptr<HostEnvironment> makeEnvironment(const Options& options,
                                                 const ControlEntry& control, std::ostream& out,
                                                 std::string* why);

}  // namespace tavixctl
