// The simulated calibrator and meter of --simulate, the tests and the benchmark: the whole
// simulated unit with its maker's calibration loaded (its outputs as exact as their codes, a fit
// reference), and the simulated HP34401A on its terminals, both with their characters taking
// their time on the wire. The meter's errors are scaled and seeded from outside; its adjustments
// may be kept in a state file between runs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "sim/hp34401a.h"
#include "sim/simulated_unit.h"

namespace verify {

struct SimulatedInstruments {
  explicit SimulatedInstruments(platform::Clock& clock);

  // Keeps the meter's adjustments in `path` (loaded now, saved after each adjustment). False,
  // with the reason, when the file cannot be read.
  bool keepMeterState(const std::string& path, std::string* why);

  sim::SimulatedUnit unit;
  sim::Hp34401a meter;
};

}  // namespace verify
