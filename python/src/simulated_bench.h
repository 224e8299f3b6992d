// The simulated bench of a Python program: the multimeter's leads are on the main terminals of
// the simulated unit made last, so that a reading shows what the calibrator puts out there. The
// meter sees the DC voltage of the voltage source while the main terminals are connected to its
// two-wire path, and 0 otherwise.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/loopback_port.h"
#include "sim/simulated_unit.h"

namespace tavixpy {

// A new simulated unit, on `clock`; the meter's leads move to it.
std::unique_ptr<sim::SimulatedUnit> makeBenchUnit(platform::Clock& clock);
// A new simulated multimeter, on `clock`, reading the main terminals of the newest unit.
std::unique_ptr<platform::LoopbackDevice> makeBenchMeter(platform::Clock& clock);

// What a voltmeter on the main terminals of `unit` reads, in volts.
double mainTerminalVolts(sim::SimulatedUnit& unit);

}  // namespace tavixpy
