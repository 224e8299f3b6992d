// The simulated bench of a Python program: the multimeter's inputs are on the terminals of the
// simulated unit made last (as sim/meter_wiring.h puts them), so that a reading shows what the
// calibrator puts out there, with the errors of both. Before any unit is made the meter sees
// open inputs.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/loopback_port.h"
#include "sim/simulated_unit.h"

namespace tavixpy {

// A new simulated unit, on `clock`; the meter's inputs move to it.
std::unique_ptr<sim::SimulatedUnit> makeBenchUnit(platform::Clock& clock);
// A new simulated multimeter, on `clock`, measuring the terminals of the newest unit.
std::unique_ptr<platform::LoopbackDevice> makeBenchMeter(platform::Clock& clock);

}  // namespace tavixpy
