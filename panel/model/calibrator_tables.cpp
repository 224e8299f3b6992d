#include "panel/model/calibrator_tables.h"

#include <initializer_list>

namespace panel {
namespace {

// Unit key sets: caption = factor to base units, "" where the key is not offered.
struct UnitKeys {
  const char* text1;
  double scale1;
  const char* text2;
  double scale2;
  const char* text3;
  double scale3;
};
constexpr UnitKeys kVolts{"µV", 1e-6, "mV", 0.001, "V", 1};
constexpr UnitKeys kAcVolts{"", 0, "mV", 0.001, "V", 1};
constexpr UnitKeys kAmps{"µA", 1e-6, "mA", 0.001, "A", 1};
constexpr UnitKeys kOhms{"R", 1, "kR", 1000, "MR", 1e6};
constexpr UnitKeys kLowOhms{"mR", 0.001, "R", 1, "kR", 1000};
constexpr UnitKeys kHertz{"Hz", 1, "kHz", 1000, "MHz", 1e6};
constexpr UnitKeys kSeconds{"s", 1, "ms", 0.001, "us", 1e-6};
constexpr UnitKeys kMegahertz{"MHz", 1, "", 0, "", 0};
constexpr UnitKeys kPercent{"", 0, "%", 1, "", 0};
constexpr UnitKeys kDegrees{"", 0, "°C", 1, "", 0};
constexpr UnitKeys kNone{"", 0, "", 0, "", 0};

// How a function's name is found.
enum class NameFrom { Text, Fixed, HiFreq };

struct FunctionRow {
  uint8_t code;
  NameFrom nameFrom;
  int nameText;  // text number (for Fixed: unused)
  const char* baseUnit;
  uint8_t rangeCount;
  UnitKeys keys;
  double minValue;  // conductance 2-wire: the value when nano-siemens are allowed
  double maxValue;
  bool zeroAllowed;
  bool signedRanges;
};

constexpr double kBig = 9999999999;

// One row per function, in code order.
constexpr FunctionRow kFunctionRows[] = {
    {1, NameFrom::Text, 1000, "V", 4, kVolts, 0, 1050, true, false},
    {2, NameFrom::Text, 1001, "V", 2, kVolts, 0, 22, true, false},
    {3, NameFrom::Text, 1002, "V", 2, kVolts, 0, 1050, true, false},
    {4, NameFrom::Text, 1003, "V", 4, kAcVolts, 0.001, 1050, false, false},
    {5, NameFrom::Text, 1004, "V", 3, kAcVolts, 0.2, 22, false, false},
    {6, NameFrom::Text, 1005, "V", 2, kAcVolts, 0.001, 1050, false, false},
    {7, NameFrom::Text, 1006, "A", 4, kAmps, 0, 22, true, false},
    {8, NameFrom::Text, 1007, "A", 1, kAmps, 0, 22, true, false},
    {9, NameFrom::Text, 1008, "A", 1, kAmps, 0, 22, true, false},
    {10, NameFrom::Text, 1009, "A", 4, kAmps, 0, 22, true, false},
    {11, NameFrom::Text, 1010, "A", 1, kAmps, 0, 22, true, false},
    {12, NameFrom::Text, 1011, "A", 1, kAmps, 0, 22, true, false},
    {13, NameFrom::Text, 1012, "R", 1, kNone, 0, kBig, true, false},
    {14, NameFrom::Text, 1013, "R", 1, kNone, 0, kBig, true, false},
    {15, NameFrom::Text, 1014, "R", 7, kOhms, 10, 100000000, true, false},
    {16, NameFrom::Text, 1015, "R", 4, kLowOhms, 0, 4000, true, false},
    {17, NameFrom::Text, 1016, "F", 1, kNone, 1e-9, kBig, false, false},
    {18, NameFrom::Text, 1017, "H", 1, kNone, 0.001, kBig, false, false},
    {19, NameFrom::Text, 1018, "Hz", 1, kHertz, 0.1, 11000000, false, false},
    {20, NameFrom::Text, 1019, "s", 1, kSeconds, 1e-7, 10, false, false},
    {21, NameFrom::Text, 1020, "V", 2, kNone, 0, 220, true, false},
    {22, NameFrom::Text, 1021, "V", 1, kNone, 0, 220, true, false},
    {23, NameFrom::Text, 1022, "V", 2, kNone, 0, 2.2, true, false},
    {24, NameFrom::Fixed, 0, "MHz", 1, kMegahertz, 10, 2200, false, false},
    {30, NameFrom::Text, 1018, "Hz", 2, kNone, 0.1, kBig, false, false},
    {31, NameFrom::Text, 1019, "s", 2, kNone, 1e-8, kBig, false, false},
    {32, NameFrom::HiFreq, 1003, "V", 4, kAcVolts, 0.001, 1050, false, false},
    {33, NameFrom::Text, 1023, "%", 1, kPercent, 0, 100, true, false},
    {34, NameFrom::Text, 1024, "Hz", 1, kNone, 0.1, kBig, false, false},
    {35, NameFrom::Text, 1025, "S", 1, kNone, 1e-9, 1, false, false},
    {36, NameFrom::Text, 1026, "S", 1, kNone, 0.0001, 1, false, false},
    {37, NameFrom::Text, 1027, "°C", 3, kDegrees, -200, 850, true, true},
    {38, NameFrom::Text, 1028, "°C", 1, kDegrees, 0, 1820, true, true},
    {39, NameFrom::Text, 1029, "°C", 2, kDegrees, -270, 1000, true, true},
    {40, NameFrom::Text, 1030, "°C", 2, kDegrees, -210, 1200, true, true},
    {41, NameFrom::Text, 1031, "°C", 2, kDegrees, -270, 1372, true, true},
    {42, NameFrom::Text, 1032, "°C", 2, kDegrees, -270, 1300, true, true},
    {43, NameFrom::Text, 1033, "°C", 1, kDegrees, -50, 1768, true, true},
    {44, NameFrom::Text, 1034, "°C", 1, kDegrees, -50, 1768, true, true},
    {45, NameFrom::Text, 1035, "°C", 1, kDegrees, -270, 400, true, true},
};

constexpr char kSweepName[] = "GHz Sweep (1V Pk-Pk)";
constexpr char kHiFreqSuffix[] = " Hi Freq";
constexpr uint8_t kConductance2W = 35;
constexpr double kConductance2WMinWithoutNano = 1e-8;
constexpr uint8_t kTimeMarkers = 31;

struct RangeRow {
  uint8_t function;
  uint8_t range;
  int nameText;  // 0: no name
  uint8_t rangeCode;
  double fullScale;
  double displayScale;
  double resolution;
  double maxACFreq;
};

// One row per range, in the order of functions and ranges.
constexpr RangeRow kRangeRows[] = {
    {1, 1, 1100, 1, 0.022, 0.001, 1e-7, 0},
    {1, 2, 1101, 2, 0.22, 0.001, 1e-6, 0},
    {1, 3, 1102, 3, 2.2, 1, 1e-6, 0},
    {1, 4, 1103, 4, 22, 1, 1e-5, 0},
    {2, 1, 1102, 3, 2.2, 1, 1e-6, 0},
    {2, 2, 1103, 4, 22, 1, 1e-5, 0},
    {3, 1, 1104, 1, 220, 1, 0.0001, 0},
    {3, 2, 1105, 2, 1050, 1, 0.001, 0},
    {4, 1, 1100, 1, 0.0202, 0.001, 1e-6, 20000},
    {4, 2, 1101, 2, 0.202, 0.001, 1e-6, 20000},
    {4, 3, 1102, 3, 2.02, 1, 1e-5, 20000},
    {4, 4, 1103, 4, 20.2, 1, 0.0001, 20000},
    {5, 1, 1102, 3, 2.02, 1, 1e-5, 0},
    {5, 2, 1103, 4, 20.2, 1, 0.0001, 0},
    {6, 1, 1104, 1, 202, 1, 0.001, 0},
    {6, 2, 1105, 2, 1050, 1, 0.01, 0},
    {7, 1, 1106, 1, 0.00022, 1e-6, 1e-9, 0},
    {7, 2, 1107, 2, 0.0022, 0.001, 1e-8, 0},
    {7, 3, 1108, 3, 0.022, 0.001, 1e-8, 0},
    {7, 4, 1109, 4, 0.22, 0.001, 1e-7, 0},
    {8, 1, 1110, 1, 2.2, 1, 1e-6, 0},
    {9, 1, 1111, 1, 22, 1, 1e-5, 0},
    {10, 1, 1106, 1, 0.00022, 1e-6, 1e-7, 0},
    {10, 2, 1107, 2, 0.0022, 0.001, 1e-7, 0},
    {10, 3, 1108, 3, 0.022, 0.001, 1e-6, 0},
    {10, 4, 1109, 4, 0.22, 0.001, 1e-5, 0},
    {11, 1, 1110, 1, 2.2, 1, 0.0001, 0},
    {12, 1, 1111, 1, 22, 1, 0.001, 0},
    {13, 1, 0, 1, 1e9, 1, 0, 0},
    {14, 1, 0, 1, 1e9, 1, 0, 0},
    {15, 1, 1112, 2, 40, 1, 0.01, 0},
    {15, 2, 1113, 3, 400, 1, 0.1, 0},
    {15, 3, 1114, 4, 4000, 1000, 1, 0},
    {15, 4, 1115, 5, 40000, 1000, 1, 0},
    {15, 5, 1116, 6, 400000, 1000, 10, 0},
    {15, 6, 1117, 7, 4000000, 1000000, 100, 0},
    {15, 7, 1118, 8, 40000000, 1000000, 10000, 0},
    {16, 1, 1119, 2, 4, 1, 0.001, 0},
    {16, 2, 1112, 2, 40, 1, 0.01, 0},
    {16, 3, 1113, 3, 400, 1, 0.1, 0},
    {16, 4, 1114, 4, 4000, 1000, 1, 0},
    {17, 1, 1120, 1, 0.0001, 1, 0, 0},
    {18, 1, 1120, 1, 10, 1, 0, 0},
    {19, 1, 0, 1, 11000000, 1, 0, 0},
    {20, 1, 0, 1, 10, 1, 1e-6, 0},
    {21, 1, 1101, 1, 0.22, 0.001, 0, 0},
    {21, 2, 1103, 2, 22, 1, 0, 0},
    {22, 1, 1104, 1, 220, 1, 0, 0},
    {23, 1, 1101, 1, 0.22, 0.001, 0, 0},
    {23, 2, 1102, 2, 2.2, 1, 0, 0},
    {24, 1, 0, 1, 2200, 1, 0.01, 0},
    {30, 1, 0, 1, 170000, 1, 0, 0},
    {30, 2, 0, 2, 100000000, 1, 0, 0},
    {31, 1, 0, 1, 6e-6, 1, 0, 0},
    {31, 2, 0, 2, 10, 1, 0, 0},
    {32, 1, 1100, 1, 0.0202, 0.001, 1e-6, 100000},
    {32, 2, 1101, 2, 0.202, 0.001, 1e-6, 100000},
    {32, 3, 1102, 3, 2.02, 1, 1e-5, 1000000},
    {32, 4, 1103, 4, 20.2, 1, 0.0001, 100000},
    {33, 1, 0, 1, 100, 1, 0.01, 0},
    {34, 1, 0, 2, 100000000, 1, 0, 0},
    {35, 1, 0, 1, 1, 1, 0, 0},
    {36, 1, 0, 1, 1, 1, 0, 0},
    {37, 1, 1121, 2, -150, 1, 0.01, 0},
    {37, 2, 1121, 3, 850, 1, 0.01, 0},
    {38, 1, 1122, 1, 1820, 1, 0.1, 0},
    {39, 1, 1123, 1, 312, 1, 0.01, 0},
    {39, 2, 1123, 2, 1000, 1, 0.01, 0},
    {40, 1, 1124, 1, 402, 1, 0.01, 0},
    {40, 2, 1124, 2, 1200, 1, 0.01, 0},
    {41, 1, 1125, 1, 532, 1, 0.1, 0},
    {41, 2, 1125, 2, 1372, 1, 0.1, 0},
    {42, 1, 1126, 1, 635, 1, 0.1, 0},
    {42, 2, 1126, 2, 1300, 1, 0.1, 0},
    {43, 1, 1127, 1, 1768, 1, 0.1, 0},
    {44, 1, 1127, 1, 1768, 1, 0.1, 0},
    {45, 1, 1128, 1, 400, 1, 0.1, 0},
};

// The variant of range 1 of the high-volts functions for units with a 300 V range.
struct Range300V {
  uint8_t function;
  double fullScale;
};
constexpr Range300V k300VRows[] = {{3, 300}, {6, 300}};
constexpr int kText300VRange = 1129;

}  // namespace

void CalibratorTables::build(const PanelTexts& texts, bool allowNanoSiemens, bool has300VRange) {
  functions_.fill(FunctionDef{});
  for (auto& r : ranges_) r.fill(RangeDef{});

  for (const FunctionRow& row : kFunctionRows) {
    FunctionDef& f = functions_[row.code];
    switch (row.nameFrom) {
      case NameFrom::Text:
        f.Name = texts.gfText(row.nameText);
        break;
      case NameFrom::Fixed:
        f.Name = kSweepName;
        break;
      case NameFrom::HiFreq:
        f.Name = texts.gfText(row.nameText) + kHiFreqSuffix;
        break;
    }
    f.BaseUnit = row.baseUnit;
    f.RangeCount = row.rangeCount;
    f.UnitText1 = row.keys.text1;
    f.UnitScale1 = row.keys.scale1;
    f.UnitText2 = row.keys.text2;
    f.UnitScale2 = row.keys.scale2;
    f.UnitText3 = row.keys.text3;
    f.UnitScale3 = row.keys.scale3;
    f.MinValue = row.minValue;
    f.MaxValue = row.maxValue;
    f.ZeroAllowed = row.zeroAllowed;
    f.SignedRanges = row.signedRanges;
  }
  if (!allowNanoSiemens) functions_[kConductance2W].MinValue = kConductance2WMinWithoutNano;
  functions_[kTimeMarkers].ScopeName = texts.gfText(kTextTimeMarkers);

  for (const RangeRow& row : kRangeRows) {
    RangeDef& r = ranges_[row.function][row.range];
    r.Name = row.nameText ? texts.gfText(row.nameText) : std::string();
    r.RangeCode = row.rangeCode;
    r.FullScale = row.fullScale;
    r.DisplayScale = row.displayScale;
    r.Resolution = row.resolution;
    r.MaxACFreq = row.maxACFreq;
  }
  if (has300VRange) {
    for (const Range300V& row : k300VRows) {
      ranges_[row.function][1].Name = texts.gfText(kText300VRange);
      ranges_[row.function][1].FullScale = row.fullScale;
    }
  }

  for (size_t code = 0; code < status_.size(); ++code)
    status_[code] = texts.gfText(kTextResultBase + static_cast<int>(code));
}

const FunctionDef& CalibratorTables::function(int code) const {
  static const FunctionDef kEmpty{};
  return code >= 0 && code <= kMaxFunctionCode ? functions_[code] : kEmpty;
}

const RangeDef& CalibratorTables::range(int function, int rangeNumber) const {
  static const RangeDef kEmpty{};
  if (function < 0 || function > kMaxFunctionCode) return kEmpty;
  if (rangeNumber < 1 || rangeNumber >= static_cast<int>(ranges_[0].size())) return kEmpty;
  return ranges_[function][rangeNumber];
}

std::string CalibratorTables::statusText(int code) const {
  return code >= 0 && code < static_cast<int>(status_.size()) ? status_[code] : std::string();
}

}  // namespace panel
