// The conversion tables behind PRT and thermocouple simulation: nine tables of (temperature,
// value) points read at driver initialisation from "TavixConvTables.txt" in the data folder,
// and the interpolation between their points in both directions.
//
// The file holds one point per line, fields separated by commas:
//
//   field  content
//   1      the table's key, its double quotes included: "KVPT1", "KVTCB" ... "KVTCT"
//   2      ignored
//   3      temperature, degrees Celsius
//   4      the rest of the line: the value, in ohms for "KVPT1" and in millivolts for the
//          thermocouples (stored in volts)
//
//   table  1      2      3      4      5      6      7      8      9
//   key    KVPT1  KVTCB  KVTCE  KVTCJ  KVTCK  KVTCN  KVTCR  KVTCS  KVTCT
//
// Numbers are read as TextToNumber reads them, so a decimal comma in the value is a point. A
// line whose key differs from the line before starts that table over (a key that comes back
// later starts it over again); lines of a key that is no table's are skipped. Reading stops
// silently at the first line with fewer than four fields or with a 3001st point of its table,
// and at the end of the first 8 MiB of the file; what was read until then stays.
//
// A table's temperatures, and its values, must rise from point to point for the searches to
// mean anything; the loader takes what the file says, and a table that does not rise gives an
// answer that is still one of its points or a line through two of them (or not a number where
// two of them coincide), never a fault.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace driver {

inline constexpr int kConversionTableCount = 9;
inline constexpr size_t kMaxConversionPoints = 3000;
inline constexpr const char* kConversionFileName = "TavixConvTables.txt";

struct ConversionPoint {
  double temperature = 0;
  double value = 0;
};

struct ConversionTable {
  std::string key;  // with its quotes
  double scale = 1;
  std::vector<ConversionPoint> points;
};

class ConversionTables {
 public:
  // The nine keys and scales, no points.
  ConversionTables();

  // Every table emptied, then the points of `text`.
  void load(std::string_view text);
  // The same from a file; false (tables empty) when it cannot be read.
  bool loadFile(const std::string& path);

  // Table 1..9, or null.
  const ConversionTable* table(int k) const;
  size_t pointCount(int k) const;

  // Any table number outside 1..9 gives the argument back, a table without points not a
  // number. Outside the table the line through its first or last two points goes on.
  double temperatureToValue(int k, double t) const;
  double valueToTemperature(int k, double v) const;

 private:
  std::array<ConversionTable, kConversionTableCount> tables_;
};

// The driver's tables.
ConversionTables& conversionTables();

// Reads the file from the data folder; when it cannot be read, the tables stay empty and the
// host shows "Conversion file not found." as an error.
void LoadConversionTables();
double TemperatureToValue(int table, double t);
double ValueToTemperature(int table, double v);

// The table a terminal attribute selects: the nearest whole number, halves away from zero;
// 0 (no table) outside 1..9.
int conversionTableOf(double attrib);

}  // namespace driver
