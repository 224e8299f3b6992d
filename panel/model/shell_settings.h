// What the panel reads for itself at start: two keys of section "Unit" of the settings file
// (whole numbers, default 0) and two command-line switches, found anywhere in the upper-cased
// command line.
//
//   source         name      meaning
//   [Unit]         TEST      2: demo mode, no connection is tried
//   [Unit]         300V      read, not used by the panel
//   command line   NODEMO    never show the "DEMO MODE" label
//   command line   NOG       conductance 2-wire down to 10 nS only; 1 nS and 1 GR presets hidden
#pragma once

#include <string>
#include <string_view>

namespace panel {

struct UnitSettings {
  long test = 0;
  long has300V = 0;
  bool demo() const { return test == 2; }
};

UnitSettings readUnitSettings(const std::string& settingsFile);

struct ShellSwitches {
  bool noDemo = false;
  bool noNanoSiemens = false;
};

ShellSwitches parseSwitches(std::string_view commandLine);

}  // namespace panel
