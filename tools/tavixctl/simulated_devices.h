// The simulated device that stands in for the unit behind each control under --simulate.
//
//   control   simulated device
//   bexa      sim::SimulatedUnit (the bus controller with the unit's modules on its bus)
//   driver    sim::SimulatedUnit
//   dmm       sim::Hp34401a (the multimeter; the log gets every SCPI line it receives)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/loopback_port.h"

namespace tavixctl {

// Receives one line per frame (or command line) the device received.
using FrameLog = std::function<void(const std::string& line)>;

// The device for the control named `control` ("bexa", "driver", "dmm"), running on `clock`;
// `log` may be empty. Null, with the reason, when there is none.
std::unique_ptr<platform::LoopbackDevice> makeSimulatedDevice(std::string_view control,
                                                              platform::Clock& clock, FrameLog log,
                                                              std::string* why);

}  // namespace tavixctl
