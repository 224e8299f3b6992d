// The two controls a verification drives, created by their ProgIDs as any host creates them,
// and the port numbers they open: the driver's from its settings, the meter's one beside it.
#pragma once

#include <cstdint>
#include <string>

#include "automation/control.h"
#include "automation/site.h"

namespace verify {

struct Controls {
  automation::ControlPtr driver;
  automation::ControlPtr dmm;
  int16_t driverPort = 1;
  int16_t meterPort = 2;
};

// False, with the reason, when a control cannot be created.
bool makeControls(automation::Site& site, Controls* out, std::string* why);

}  // namespace verify
