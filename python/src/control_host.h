// The host a Python program gives each control it creates, built as tavixctl builds its own:
// clock (real time, or virtual time on request with a simulated device), loop, ports, prompts and
// site, and with `simulate` the simulated device the control's ports lead to (the unit for the bus
// and driver controls, the multimeter for the DMM control); with `device` port 1 leads to that
// serial device instead.
//
// A host is never destroyed. A control library may keep a port open in state of its own after
// the control has ended (the bus control keeps its link per thread), and that port still refers
// to the host's loop and simulated device until the thread's state goes, at the latest when the
// process exits; a host that stays is always there for it.
#pragma once

#include <memory>
#include <string>

#include "automation/site.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/loopback_port.h"
#include "platform/port_directory.h"
#include "python/src/python_prompts.h"

namespace sim {
class SimulatedUnit;
}

namespace tavixpy {

// The parts of automation::HostKit, on a clock chosen when the host is made.
struct ControlHost {
  ControlHost(std::unique_ptr<platform::Clock> hostClock, std::string settingsFile)
      : clock(std::move(hostClock)), ports(std::move(settingsFile)) {}
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  std::unique_ptr<platform::Clock> clock;
  platform::PollLoop loop{*clock};
  platform::PortDirectory ports;
  PythonPrompts prompts;
  automation::BasicSite site{loop, ports, prompts};

  std::unique_ptr<platform::LoopbackDevice> device;
  sim::SimulatedUnit* unit = nullptr;  // the simulated unit, if that is the device
};

struct HostRequest {
  std::string progId;  // as the factory knows it
  std::string name;    // short name of a known control ("bexa", "driver", "dmm"), else empty
  bool simulate = false;
  // Simulated devices only: every pause and wait moves the clock on at once (tests).
  bool virtualTime = false;
  std::string device;
  std::string settingsFile;
};

// A new host, kept for the rest of the process; null, with the reason, when it cannot be built.
ControlHost* makeHost(const HostRequest& request, std::string* why);

}  // namespace tavixpy
