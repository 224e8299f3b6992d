// The front panel's command line.
//
//   tavix [--simulate | --device PATH] [--windowed] [--settings FILE] [NODEMO] [NOG]
//
//   --simulate        the simulated unit, in process: the panel works without an instrument
//   --device PATH     the unit's serial device (otherwise the driver's port from the settings)
//   --windowed        a normal desktop window instead of the borderless full screen
//   --settings FILE   the settings file instead of the one in the configuration folder
//   NODEMO            never show the "DEMO MODE" label
//   NOG               conductance 2-wire down to 10 nS; no 1 nS and 1 GR presets
//
// The two switches are found in any letter case, anywhere in the remaining arguments (also
// behind a slash, "/nog"); the values of our own options are not searched, so a path that
// happens to contain "nog" switches nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace panel {

struct AppOptions {
  bool simulate = false;
  std::optional<std::string> device;
  bool windowed = false;
  std::optional<std::string> settingsFile;
  bool noDemo = false;  // NODEMO
  bool noG = false;     // NOG
  bool help = false;
};

struct ParsedAppOptions {
  AppOptions options;
  std::string error;  // empty when the command line is good
};

ParsedAppOptions parseAppOptions(const std::vector<std::string>& args);
std::string appUsageText();

}  // namespace panel
