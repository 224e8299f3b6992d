// What the control instances of a process share at run time: the driver initialisation that
// every instance starting in user mode runs, and the count of such instances, which keeps the
// hidden host form (and with it the bus control) loaded while any of them runs.
#pragma once

#include "automation/site.h"

namespace driver {

// Loads the host form with `site` when it is not loaded yet, then resets the process-wide
// state: unit stopped, progress 0, calibration off and factors in use, DMM port 2, no poll
// running, unit name "Unit"; builds the texts, clears the terminal table, builds the function
// tables and loads the conversion tables; marks every terminal present; reads the settings
// file; builds the texts again with the configured unit name.
void initialiseDriver(automation::Site& site);

// The last instance to end closes the link and unloads the host form.
void instanceStarted();
void instanceEnded();

}  // namespace driver
