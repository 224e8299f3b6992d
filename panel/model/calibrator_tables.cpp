#include "panel/model/calibrator_tables.h"

#include "panel/model/function_table.h"

namespace panel {
namespace {

using F = Function;

constexpr char kSweepName[] = "GHz Sweep (1V Pk-Pk)";
constexpr char kHiFreqSuffix[] = " Hi Freq";

struct RangeRow {
  Function function;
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
    {F::DcVolts2Wire, 1, 1100, 1, 0.022, 0.001, 1e-7, 0},
    {F::DcVolts2Wire, 2, 1101, 2, 0.22, 0.001, 1e-6, 0},
    {F::DcVolts2Wire, 3, 1102, 3, 2.2, 1, 1e-6, 0},
    {F::DcVolts2Wire, 4, 1103, 4, 22, 1, 1e-5, 0},
    {F::DcVolts4Wire, 1, 1102, 3, 2.2, 1, 1e-6, 0},
    {F::DcVolts4Wire, 2, 1103, 4, 22, 1, 1e-5, 0},
    {F::DcHighVolts, 1, 1104, 1, 220, 1, 0.0001, 0},
    {F::DcHighVolts, 2, 1105, 2, 1050, 1, 0.001, 0},
    {F::AcVolts2Wire, 1, 1100, 1, 0.0202, 0.001, 1e-6, 20000},
    {F::AcVolts2Wire, 2, 1101, 2, 0.202, 0.001, 1e-6, 20000},
    {F::AcVolts2Wire, 3, 1102, 3, 2.02, 1, 1e-5, 20000},
    {F::AcVolts2Wire, 4, 1103, 4, 20.2, 1, 0.0001, 20000},
    {F::AcVolts4Wire, 1, 1102, 3, 2.02, 1, 1e-5, 0},
    {F::AcVolts4Wire, 2, 1103, 4, 20.2, 1, 0.0001, 0},
    {F::AcHighVolts, 1, 1104, 1, 202, 1, 0.001, 0},
    {F::AcHighVolts, 2, 1105, 2, 1050, 1, 0.01, 0},
    {F::DcLowCurrent, 1, 1106, 1, 0.00022, 1e-6, 1e-9, 0},
    {F::DcLowCurrent, 2, 1107, 2, 0.0022, 0.001, 1e-8, 0},
    {F::DcLowCurrent, 3, 1108, 3, 0.022, 0.001, 1e-8, 0},
    {F::DcLowCurrent, 4, 1109, 4, 0.22, 0.001, 1e-7, 0},
    {F::DcCurrent2A, 1, 1110, 1, 2.2, 1, 1e-6, 0},
    {F::DcCurrent20A, 1, 1111, 1, 22, 1, 1e-5, 0},
    {F::AcLowCurrent, 1, 1106, 1, 0.00022, 1e-6, 1e-7, 0},
    {F::AcLowCurrent, 2, 1107, 2, 0.0022, 0.001, 1e-7, 0},
    {F::AcLowCurrent, 3, 1108, 3, 0.022, 0.001, 1e-6, 0},
    {F::AcLowCurrent, 4, 1109, 4, 0.22, 0.001, 1e-5, 0},
    {F::AcCurrent2A, 1, 1110, 1, 2.2, 1, 0.0001, 0},
    {F::AcCurrent20A, 1, 1111, 1, 22, 1, 0.001, 0},
    {F::Resistance2Wire, 1, 0, 1, 1e9, 1, 0, 0},
    {F::Resistance4Wire, 1, 0, 1, 1e9, 1, 0, 0},
    {F::ActiveResistance2Wire, 1, 1112, 2, 40, 1, 0.01, 0},
    {F::ActiveResistance2Wire, 2, 1113, 3, 400, 1, 0.1, 0},
    {F::ActiveResistance2Wire, 3, 1114, 4, 4000, 1000, 1, 0},
    {F::ActiveResistance2Wire, 4, 1115, 5, 40000, 1000, 1, 0},
    {F::ActiveResistance2Wire, 5, 1116, 6, 400000, 1000, 10, 0},
    {F::ActiveResistance2Wire, 6, 1117, 7, 4000000, 1000000, 100, 0},
    {F::ActiveResistance2Wire, 7, 1118, 8, 40000000, 1000000, 10000, 0},
    {F::ActiveResistance4Wire, 1, 1119, 2, 4, 1, 0.001, 0},
    {F::ActiveResistance4Wire, 2, 1112, 2, 40, 1, 0.01, 0},
    {F::ActiveResistance4Wire, 3, 1113, 3, 400, 1, 0.1, 0},
    {F::ActiveResistance4Wire, 4, 1114, 4, 4000, 1000, 1, 0},
    {F::Capacitance, 1, 1120, 1, 0.0001, 1, 0, 0},
    {F::Inductance, 1, 1120, 1, 10, 1, 0, 0},
    {F::Frequency, 1, 0, 1, 11000000, 1, 0, 0},
    {F::Period, 1, 0, 1, 10, 1, 1e-6, 0},
    {F::Amplitude, 1, 1101, 1, 0.22, 0.001, 0, 0},
    {F::Amplitude, 2, 1103, 2, 22, 1, 0, 0},
    {F::AmplitudeHighVolts, 1, 1104, 1, 220, 1, 0, 0},
    {F::Amplitude50Ohm, 1, 1101, 1, 0.22, 0.001, 0, 0},
    {F::Amplitude50Ohm, 2, 1102, 2, 2.2, 1, 0, 0},
    {F::GigahertzSweep, 1, 0, 1, 2200, 1, 0.01, 0},
    {F::Frequency100MHz, 1, 0, 1, 170000, 1, 0, 0},
    {F::Frequency100MHz, 2, 0, 2, 100000000, 1, 0, 0},
    {F::Period100MHz, 1, 0, 1, 6e-6, 1, 0, 0},
    {F::Period100MHz, 2, 0, 2, 10, 1, 0, 0},
    {F::AcVoltsHiFreq, 1, 1100, 1, 0.0202, 0.001, 1e-6, 100000},
    {F::AcVoltsHiFreq, 2, 1101, 2, 0.202, 0.001, 1e-6, 100000},
    {F::AcVoltsHiFreq, 3, 1102, 3, 2.02, 1, 1e-5, 1000000},
    {F::AcVoltsHiFreq, 4, 1103, 4, 20.2, 1, 0.0001, 100000},
    {F::DutyCycle, 1, 0, 1, 100, 1, 0.01, 0},
    {F::Bandwidth, 1, 0, 2, 100000000, 1, 0, 0},
    {F::Conductance2Wire, 1, 0, 1, 1, 1, 0, 0},
    {F::Conductance4Wire, 1, 0, 1, 1, 1, 0, 0},
    {F::Pt100Simulation, 1, 1121, 2, -150, 1, 0.01, 0},
    {F::Pt100Simulation, 2, 1121, 3, 850, 1, 0.01, 0},
    {F::ThermocoupleB, 1, 1122, 1, 1820, 1, 0.1, 0},
    {F::ThermocoupleE, 1, 1123, 1, 312, 1, 0.01, 0},
    {F::ThermocoupleE, 2, 1123, 2, 1000, 1, 0.01, 0},
    {F::ThermocoupleJ, 1, 1124, 1, 402, 1, 0.01, 0},
    {F::ThermocoupleJ, 2, 1124, 2, 1200, 1, 0.01, 0},
    {F::ThermocoupleK, 1, 1125, 1, 532, 1, 0.1, 0},
    {F::ThermocoupleK, 2, 1125, 2, 1372, 1, 0.1, 0},
    {F::ThermocoupleN, 1, 1126, 1, 635, 1, 0.1, 0},
    {F::ThermocoupleN, 2, 1126, 2, 1300, 1, 0.1, 0},
    {F::ThermocoupleR, 1, 1127, 1, 1768, 1, 0.1, 0},
    {F::ThermocoupleS, 1, 1127, 1, 1768, 1, 0.1, 0},
    {F::ThermocoupleT, 1, 1128, 1, 400, 1, 0.1, 0},
};

// The variant of range 1 of the high-volts functions for units with a 300 V range.
struct Range300V {
  Function function;
  double fullScale;
};
constexpr Range300V k300VRows[] = {{F::DcHighVolts, 300}, {F::AcHighVolts, 300}};
constexpr int kText300VRange = 1129;

}  // namespace

void CalibratorTables::build(const PanelTexts& texts, bool allowNanoSiemens, bool has300VRange) {
  functions_.fill(FunctionDef{});
  for (auto& r : ranges_) r.fill(RangeDef{});

  for (const FunctionFacts& row : functionRows()) {
    if (row.rangeCount == 0) continue;
    FunctionDef& f = functions_[code(row.function)];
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
    f.MinValue = !allowNanoSiemens && row.minWithoutNano != 0 ? row.minWithoutNano : row.minValue;
    f.MaxValue = row.maxValue;
    f.ZeroAllowed = row.zeroAllowed;
    f.SignedRanges = row.signedRanges;
    if (row.scopeNameText) f.ScopeName = texts.gfText(row.scopeNameText);
  }

  for (const RangeRow& row : kRangeRows) {
    RangeDef& r = ranges_[code(row.function)][row.range];
    r.Name = row.nameText ? texts.gfText(row.nameText) : std::string();
    r.RangeCode = row.rangeCode;
    r.FullScale = row.fullScale;
    r.DisplayScale = row.displayScale;
    r.Resolution = row.resolution;
    r.MaxACFreq = row.maxACFreq;
  }
  if (has300VRange) {
    for (const Range300V& row : k300VRows) {
      RangeDef& r = ranges_[code(row.function)][1];
      r.Name = texts.gfText(kText300VRange);
      r.FullScale = row.fullScale;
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
