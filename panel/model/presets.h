// The preset keys of the main panel, as data: each key puts its digits into the readout and
// sends them with its factor; after each layout one key of a group is marked as the active one,
// the first, in ascending order, whose threshold lies above the present value in base units (a
// value at or above the last threshold marks none).
//
//   group          thresholds
//   resistors      0.1, 1.1, 11, 110 ... 1.1e9
//   conductances   1.1 x each key's value
//   inductors      0.0015, 0.003, 0.007, 0.015, 0.03, 0.07, 0.15, 0.3, 0.7, 1.5, 15
//   capacitors     1.5 x each key's value
//   frequencies    1.1 x each key's value
//   periods        1.1 x each key's value
#pragma once

#include <span>

namespace panel {

struct PresetKey {
  const char* name;    // the panel key, "btn10kR"
  const char* digits;  // put into the readout, "." as the decimal point
  double factor;       // to base units
  double threshold;    // the key is active for values below this (and above the previous one)
};

enum class PresetGroup { Resistors, Conductances, Inductors, Capacitors, Frequencies, Periods };

std::span<const PresetKey> presetKeys(PresetGroup group);

// Index of the active key of a group for `value` (base units); -1 when none.
int activePreset(PresetGroup group, double value);

}  // namespace panel
