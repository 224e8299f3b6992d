// The preset keys of the main panel, as data: each key puts its digits into the readout and
// sends them with its factor; after each layout one key of a group is marked as the active one,
// the first, in ascending order, whose threshold lies above the present value in base units (a
// value at or above the last threshold marks none). The frequency and period keys lie on three
// pages each. One row per key, in the order the panel lists them.
//
//   group          keys                             thresholds
//   resistors      0 Ω ... 1 GΩ (11)                0.1, 1.1, 11, 110 ... 1.1e9
//   conductances   1 nS ... 1 S (10)                1.1 x each key's value
//   inductors      1 mH ... 10 H (11)               0.0015, 0.003, 0.007, 0.015, 0.03, 0.07,
//                                                   0.15, 0.3, 0.7, 1.5, 15
//   capacitors     1 nF ... 100 µF (6)              1.5 x each key's value
//   frequencies    0.1 Hz ... 100 MHz, 1-2-5 (28)   1.1 x each key's value
//   periods        10 ns ... 10 s, 1-2-5 (28)       1.1 x each key's value
//
//   pages          1               2                 3
//   frequencies    0.1 Hz-50 Hz    100 Hz-100 kHz    200 kHz-100 MHz
//   periods        10 ns-5 µs      10 µs-10 ms       20 ms-10 s
#pragma once

#include <span>

namespace panel {

struct PresetKey {
  const char* name;     // the panel key, "btn10kR"
  const char* caption;  // UTF-8, "." standing for the user's decimal separator
  const char* digits;   // put into the readout, "." as the decimal point
  double factor;        // digits x factor = the value in base units
  double threshold;     // the key is active for values below this (and above the previous one)
  int page;             // 1 to 3 for frequencies and periods, 0 for the others
};

enum class PresetGroup { Resistors, Conductances, Inductors, Capacitors, Frequencies, Periods };

std::span<const PresetKey> presetKeys(PresetGroup group);

// Index of the active key of a group for `value` (base units); -1 when none.
int activePreset(PresetGroup group, double value);

}  // namespace panel
