// Number forms of the simulated multimeter's answers, independent of any locale:
//   readings, statistics, calibration values   +1.23450000E+00   (8 decimals)
//   CONFigure? ranges and resolutions           +1.000000E+01     (6 decimals)
//   counts and codes                            +0, +12
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

std::string meterReading(double value);
std::string meterSetting(double value);
std::string meterInteger(long value);

// A SCPI numeric parameter: decimal number with optional sign, fraction and exponent, and
// nothing after it. Nothing when the text is no number.
std::optional<double> parseMeterNumber(std::string_view text);

}  // namespace sim
