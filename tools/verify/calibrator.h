// The calibrator as the runner drives it: the driver control, late-bound through its published
// members, one terminal at a time. Changing function first turns the present terminal off
// (its output ramps down and its function is released); changing range first brings the output
// to zero, as the driver asks. High voltages and currents ramp behind the ramp window the host's
// prompts show. Every method answers the driver's result code unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "automation/dispatch.h"
#include "platform/clock.h"
#include "tools/verify/source_plan.h"

namespace verify {

class Calibrator {
 public:
  Calibrator(automation::Dispatch& driver, platform::Clock& clock)
      : driver_(driver), clock_(clock) {}

  // Connects and starts the unit without its progress form.
  uint8_t start();
  // Puts out what `s` asks for.
  uint8_t apply(const SourceSetting& s);
  // Every terminal off (ramping down where needed); what was selected is forgotten.
  uint8_t allOff();
  uint8_t disconnect();
  // The driver's text for a code.
  std::string describe(uint8_t code);

  // Time spent inside the driver's calls so far: its pauses, its boards and its link.
  int64_t busyUs() const { return busyUs_; }

 private:
  template <class... A>
  uint8_t call(automation::DispId id, A&&... args);

  automation::Dispatch& driver_;
  platform::Clock& clock_;
  uint8_t function_ = 0;
  uint8_t terminal_ = 0;
  uint8_t range_ = 0;
  double output_ = 0;
  double frequency_ = 0;
  int64_t busyUs_ = 0;
};

}  // namespace verify
