// Units as text plus factor. A display unit is a prefix letter and the function's base unit
// ("mV", "kR", "µA"); the prefix for a value depends on the class of the function, a column of
// the function table (function_table.h):
//
//   class  factor chosen (first rule that holds), m = |value|
//   A      >= 1e9: 1e9; >= 1e6: 1e6; >= 1000: 1000; else 1
//   B      >= 1e6: 1e6; >= 1000: 1000; >= 1: 1; else 0.001
//   C      >= 1: 1; >= 0.001; >= 1e-6; >= 1e-9; 0: the present range's DisplayScale; anything
//          else cannot be shown
//   D      always 1
//   E      >= 1e6; >= 1000; >= 1; >= 0.001; >= 1e-6; else the present range's DisplayScale
//
//   prefix  G    M    k     (none)  m      µ     n
//   factor  1e9  1e6  1000  1       0.001  1e-6  1e-9
//
// Reading a units text back: the GHz sweep ignores it (factor 1). Otherwise the trimmed text's
// first character is a prefix ("n", "µ" or "u", "m", "k", "M", "G"; case matters) only when the
// text has at least two characters; any other first character means factor 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "panel/model/function_table.h"

namespace panel {

DisplayClass displayClassOf(uint8_t function);

// The factor for `value` in `function`; nothing when the value cannot be shown (class C below
// 1e-9, or a value that is not a finite number).
std::optional<double> sensibleFactor(uint8_t function, double value, double presentDisplayScale);

// "G", "M", "k", "", "m", "µ" or "n"; any other factor has no prefix.
std::string prefixFor(double factor);

struct UnitsText {
  double factor = 1;
  std::string unit;  // the text without its prefix
};
UnitsText readUnits(uint8_t function, std::string_view units);

}  // namespace panel
