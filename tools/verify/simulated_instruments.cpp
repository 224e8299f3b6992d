#include "tools/verify/simulated_instruments.h"

#include "sim/meter_state_file.h"
#include "sim/meter_wiring.h"

namespace verify {

SimulatedInstruments::SimulatedInstruments(platform::Clock& clock) : unit(clock), meter(clock) {
  // Nothing reads the devices' own records over a whole verification.
  unit.setRecordLimit(0);
  meter.setLineRecordLimit(0);
  unit.controller().setWireTiming(true);
  meter.setWireTiming(true);
  unit.loadMakersCalibration();
  sim::wireMeterToUnit(meter, unit);
}

bool SimulatedInstruments::keepMeterState(const std::string& path, std::string* why) {
  if (!sim::loadMeterState(path, meter.model(), why)) return false;
  meter.model().setAdjustedHandler([this, path] {
    std::string ignored;
    sim::saveMeterState(path, meter.model(), &ignored);
  });
  return true;
}

}  // namespace verify
