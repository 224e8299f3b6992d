// The preset keys of the main panel as data, one row per key in the order the panel lists them.
// A preset puts its digits into the readout and sends them with its factor (to base units); the
// frequency and period presets lie on three pages each.
//
//   family         keys                                  pages
//   resistors      0 Ω ... 1 GΩ (11)                     -
//   conductances   1 nS ... 1 S (10)                     -
//   inductors      1 mH ... 10 H (11)                    -
//   capacitors     1 nF ... 100 µF (6)                   -
//   frequencies    0.1 Hz ... 100 MHz, 1-2-5 (28)        0.1-50 Hz, 100 Hz-100 kHz, 200 kHz-100 MHz
//   periods        10 ns ... 10 s, 1-2-5 (28)            10 ns-5 µs, 10 µs-10 ms, 20 ms-10 s
#pragma once

#include <span>

namespace panel {

enum class PresetFamily { Resistors, Conductances, Inductors, Capacitors, Frequencies, Periods };

struct PresetRow {
  PresetFamily family;
  int page;             // 1 to 3 for frequencies and periods, 0 for the others
  const char* name;     // the key, "btn100kR"
  const char* caption;  // UTF-8, "." standing for the user's decimal separator
  const char* digits;   // put into the readout, "." as the decimal point
  double factor;        // digits x factor = the value in base units
};

std::span<const PresetRow> mainPanelPresets();

}  // namespace panel
