// The settings file as the running driver uses it: loading fills DriverState and hands the
// port and settings text to the bus control; saving writes the back-written keys with the bus
// control's current port and settings. The file is platform::settingsFilePath().
//
// $TAVIX_DEBUG_MASK, when it holds a number from 0 to 255, overrides the file's Unit/Debug key
// at every load (hosts such as tavixctl set it to trace one run without editing the file).
#pragma once

namespace driver {

inline constexpr const char* kDebugMaskVariable = "TAVIX_DEBUG_MASK";

void loadDriverSettings();
// Write failures are ignored: the values in memory stay and the caller still succeeds.
void saveDriverSettings();

}  // namespace driver
