#include "panel/model/calibrator.h"

#include <array>
#include <cmath>
#include <limits>

#include "panel/model/function_table.h"
#include "panel/model/numbers.h"
#include "panel/model/unit_conversion.h"

namespace panel {
namespace {

constexpr char kModule[] = "modCalibrator";
constexpr double kInf = std::numeric_limits<double>::infinity();

// The terminal a switch moves to: a fixed one, the base function's, or the present one.
constexpr uint8_t kBaseTerminal = 0;
constexpr uint8_t kSameTerminal = 255;

enum class FreqRule { Any, Above20k, UpTo20k };

using F = Function;

// The moves of automatic switching: from any of the present functions, for a value in the
// window, to another function (or back to the base one) and terminal.
using Family = std::array<F, 3>;  // NoFunction fills
constexpr F kNone = F::NoFunction;
constexpr Family kDcVolts{F::DcVolts2Wire, F::DcVolts4Wire};
constexpr Family kAcVolts{F::AcVolts2Wire, F::AcVolts4Wire, F::AcVoltsHiFreq};
constexpr Family kDcCurrents{F::DcLowCurrent, F::DcCurrent2A, F::DcCurrent20A};
constexpr Family kAcCurrents{F::AcLowCurrent, F::AcCurrent2A, F::AcCurrent20A};

struct SwitchRow {
  Family from;
  double above;  // v > above
  double upTo;   // v <= upTo
  FreqRule freq;
  F function;  // NoFunction: the base
  uint8_t terminal;
};

constexpr SwitchRow kSwitchRows[] = {
    {kDcVolts, 22, kInf, FreqRule::Any, F::DcHighVolts, 1},
    {{F::DcHighVolts}, -kInf, 22, FreqRule::Any, kNone, kBaseTerminal},
    {kAcVolts, 20.2, kInf, FreqRule::Any, F::AcHighVolts, 1},
    {kAcVolts, -kInf, 20.2, FreqRule::Above20k, F::AcVoltsHiFreq, 10},
    {kAcVolts, -kInf, 20.2, FreqRule::UpTo20k, F::AcVolts2Wire, 1},
    {{F::AcHighVolts}, -kInf, 20.2, FreqRule::Any, kNone, kBaseTerminal},
    {kDcCurrents, -kInf, 0.22, FreqRule::Any, kNone, kBaseTerminal},
    {kDcCurrents, 0.22, 2.2, FreqRule::Any, F::DcCurrent2A, 4},
    {kDcCurrents, 2.2, kInf, FreqRule::Any, F::DcCurrent20A, 4},
    {kAcCurrents, -kInf, 0.22, FreqRule::Any, kNone, kBaseTerminal},
    {kAcCurrents, 0.22, 2.2, FreqRule::Any, F::AcCurrent2A, 4},
    {kAcCurrents, 2.2, kInf, FreqRule::Any, F::AcCurrent20A, 4},
    {{F::Amplitude}, 22, kInf, FreqRule::Any, F::AmplitudeHighVolts, kSameTerminal},
    {{F::AmplitudeHighVolts}, -kInf, 22, FreqRule::Any, F::Amplitude, kSameTerminal},
};

// What the scope generators really produce for a value sent.
struct ActualValue {
  double limit;
  double actual;
};
constexpr ActualValue kActualFrequencies[] = {
    // function 30: v < limit
    {0.11, 0.0999617}, {0.21, 0.1999237}, {0.51, 0.49999225}, {1.1, 0.999985},
    {2.1, 1.999972},   {5.1, 4.999936},   {10.1, 9.9999},
};
constexpr ActualValue kActualPeriods[] = {
    // function 31: v > limit
    {9.9, 9.54437}, {4.9, 5.0529},    {1.9, 1.99766},
    {0.9, 0.99883}, {0.49, 0.499415}, {0.19, 0.200232},
};

constexpr uint32_t kSettleAfterSelectMs = 600;
constexpr double kSelectACFreq = 200;
constexpr double kSelectDutyFreq = 100;
constexpr int32_t kDevPPMLimit = 99999;

bool has(uint8_t function, FunctionFlag flag) {
  return functionFacts(function).has(flag);
}

double actualScopeValue(uint8_t function, double v) {
  if (function == code(F::Frequency100MHz)) {
    for (const ActualValue& a : kActualFrequencies)
      if (v < a.limit) return a.actual;
  } else {
    for (const ActualValue& a : kActualPeriods)
      if (v > a.limit) return a.actual;
  }
  return v;
}

// Restores a value when the scope ends.
template <class T>
class Restore {
 public:
  Restore(T& slot, T value) : slot_(slot), value_(value) {}
  ~Restore() { slot_ = value_; }

 private:
  T& slot_;
  T value_;
};

}  // namespace

Calibrator::Calibrator(OutputState& state, CalibratorTables& tables, const PanelTexts& texts,
                       InstrumentAccess& hw, OutputHost& host, ErrorReport& report)
    : state_(state), tables_(tables), texts_(texts), hw_(hw), host_(host), report_(report) {}

uint8_t Calibrator::baseFunctionOf(uint8_t code) {
  return panel::baseFunctionOf(code);
}

void Calibrator::report(const char* routine, int code, std::string_view description) {
  report_.unexpected(kModule, routine, code, description);
}

// ---- state and conversions ----------------------------------------------------------------

void Calibrator::gsInitialiseCalibratorVars() {
  OutputState& s = state_;
  s.gUnitConnected = false;
  s.gOutputReady = false;
  s.gBaseFunction = 1;
  s.gBaseTerminal = hw_.hwGetDefaultTerminal(s.gBaseFunction);
  s.gFunction = s.gBaseFunction;
  s.gTerminal = s.gBaseTerminal;
  s.gRange = 1;
  s.gOutputReady = true;
  s.gOutputValue = 0;
  s.gOutputUnits = "µV";
  s.gACFreq = 200;
  s.gACFreqUnits = "Hz";
  s.gDevPPM = 0;
  tables_.build(texts_, s.gAllowNanoSiemens);
}

int16_t Calibrator::gfConvertToSensibleUnits(double value, double& scaled, std::string& units) {
  const OutputState& s = state_;
  if (s.gFunction == 0 || !tables_.hasFunction(s.gFunction)) {
    report("gfConvertToSensibleUnits", kReportOutOfRange,
           "No function " + std::to_string(s.gFunction));
    return kError;
  }
  if (s.gRange < 1 || s.gRange > kMaxRangeNumber) {
    report("gfConvertToSensibleUnits", kReportOutOfRange, "No range " + std::to_string(s.gRange));
    return kError;
  }
  if (!std::isfinite(value)) {
    report("gfConvertToSensibleUnits", kReportOverflow, "Overflow");
    return kError;
  }
  const double displayScale = tables_.range(s.gFunction, s.gRange).DisplayScale;
  const auto factor = sensibleFactor(s.gFunction, value, displayScale);
  if (!factor) {
    report("gfConvertToSensibleUnits", kReportInvalidArgument,
           formatGeneral(value) + " cannot be shown in " + tables_.function(s.gFunction).BaseUnit);
    return kError;
  }
  const double f = *factor != 0 ? *factor : 1;
  scaled = value / f;
  units = prefixFor(f) + tables_.function(s.gFunction).BaseUnit;
  return kNoError;
}

int16_t Calibrator::gfConvertToUnifiedValue(double value, std::string_view units, double& baseValue,
                                            std::string& unit, double& factor) {
  if (!std::isfinite(value)) {
    report("gfConvertToUnifiedValue", kReportOverflow, "Overflow");
    return kError;
  }
  const UnitsText read = readUnits(state_.gFunction, units);
  factor = read.factor;
  unit = read.unit;
  baseValue = value * factor;
  return kNoError;
}

double Calibrator::gfGetOutputValue() {
  double base = 0, factor = 1;
  std::string unit;
  if (gfConvertToUnifiedValue(state_.gOutputValue, state_.gOutputUnits, base, unit, factor) != 0)
    return 0;
  return base;
}

double Calibrator::gfGetDeviatedOutputValue() {
  const double v = state_.gOutputValue;
  return v + (state_.gDevPPM / 1'000'000.0) * v;
}

std::string Calibrator::gfGetPresentRange() const {
  const OutputState& s = state_;
  if (s.gRange == 0 || s.gRange > tables_.function(s.gFunction).RangeCount) return {};
  return tables_.range(s.gFunction, s.gRange).Name;
}

// ---- selecting a function -----------------------------------------------------------------

int16_t Calibrator::gfSelectFunction(uint8_t code, int16_t scopeMode) {
  OutputState& s = state_;
  if (!tables_.hasFunction(code)) {
    report("gfSelectFunction", kReportOutOfRange, "No function " + std::to_string(code));
    return kError;
  }
  host_.setBusyPointer(true);
  hw_.hwTerminalOff(s.gTerminal);
  s.gOutputReady = false;
  s.gBaseFunction = baseFunctionOf(code);
  s.gBaseTerminal = hw_.hwGetDefaultTerminal(s.gBaseFunction);
  s.gFunction = s.gBaseFunction;
  s.gTerminal = s.gBaseTerminal;
  s.gRange = 1;
  s.gScopeMode = scopeMode;
  // A new function starts at 0: nothing of the previous function's value may reach it while the
  // frequency is set up below.
  s.gOutputValue = 0;
  hw_.hwSetTerminalFunction(s.gTerminal, s.gFunction);
  s.gOutputReady = true;
  host_.wait(kSettleAfterSelectMs);

  if (has(s.gFunction, kFlagSelectAt200Hz)) gfSetPanelFrequency(kSelectACFreq, "Hz");
  if (s.gFunction == panel::code(F::DutyCycle)) gfSetDutyCycleFreq(kSelectDutyFreq);
  s.gOutputValue = 0;
  gfSetZeroDeviation();
  host_.setBusyPointer(false);
  return kNoError;
}

// ---- setting a value ----------------------------------------------------------------------

Calibrator::Switch Calibrator::switchFor(double v) const {
  const OutputState& s = state_;
  const double f = std::fabs(s.gACFreq);
  for (const SwitchRow& row : kSwitchRows) {
    bool from = false;
    for (F f : row.from) from = from || (f != kNone && code(f) == s.gFunction);
    if (!from || !(v > row.above && v <= row.upTo)) continue;
    if (row.freq == FreqRule::Above20k && !(f > 20000)) continue;
    if (row.freq == FreqRule::UpTo20k && !(f <= 20000)) continue;
    if (row.function == kNone) return {s.gBaseFunction, s.gBaseTerminal};
    return {code(row.function), row.terminal == kSameTerminal ? s.gTerminal : row.terminal};
  }
  return {s.gFunction, s.gTerminal};
}

bool Calibrator::largeStep(uint8_t function, double newValue, double presentValue) const {
  if (newValue == 0) return false;
  const double n = std::fabs(newValue);
  const double o = std::fabs(presentValue);
  const bool bigChange = std::fabs(newValue - presentValue) > o * 10 / 100;
  const double confirmAbove = functionFacts(function).confirmAbove;
  return confirmAbove != 0 && n >= confirmAbove && bigChange;
}

bool Calibrator::confirm(const InterlockRequest& request) {
  host_.setBusyPointer(false);
  const bool ok = host_.confirmOutput(request);
  host_.pumpMessages();
  host_.setBusyPointer(true);
  return ok;
}

int16_t Calibrator::gfSetOutputValue(double newValue, bool& changed) {
  bool applied = false;
  return setOutputValue(newValue, changed, state_.gDevPPM, applied);
}

int16_t Calibrator::setOutputValue(double newValue, bool& changed, int32_t undoDevPPM,
                                   bool& applied) {
  OutputState& s = state_;
  changed = false;
  applied = false;
  lastChanged_ = false;
  if (std::isnan(newValue)) {
    report("gfSetOutputValue", kReportOverflow, "The value is not a number");
    return kError;
  }
  if (std::isinf(newValue)) return kOverRange;

  // 1. The previous state, and its nominal value in base units.
  const double prevValue = s.gOutputValue;
  const std::string prevUnits = s.gOutputUnits;
  const uint8_t prevTerminal = s.gTerminal, prevRange = s.gRange, prevFunction = s.gFunction;
  double prevBase = 0, factor = 1;
  std::string unit;
  if (gfConvertToUnifiedValue(prevValue, prevUnits, prevBase, unit, factor) != 0) return kError;
  const double prevSent = prevBase + (undoDevPPM / 1'000'000.0) * prevBase;

  host_.setBusyPointer(true);
  int16_t result = kNoError;
  uint8_t finalAnswer = kDriverOk;
  // 2. Large-step confirmation.
  bool needConfirm = largeStep(prevFunction, newValue, prevBase);

  do {
    // 3. Display units.
    double scaled = 0;
    std::string units;
    result = gfConvertToSensibleUnits(newValue, scaled, units);
    if (result != kNoError) break;
    s.gOutputValue = scaled;
    s.gOutputUnits = units;
    const std::string shownOutput = formatGeneral(scaled, separator_) + units;

    // 4. The value to send: deviated, base units.
    double v = 0;
    result = gfConvertToUnifiedValue(gfGetDeviatedOutputValue(), s.gOutputUnits, v, unit, factor);
    if (result != kNoError) break;
    if (!std::isfinite(v)) {
      result = kOverRange;
      break;
    }

    // 5, 6. Another function, perhaps on other terminals.
    const Switch to = switchFor(std::fabs(v));
    if (to.function != s.gFunction) {
      changed = true;
      {
        Restore<uint8_t> held(s.gFunction, to.function);
        s.gFunction = 0;
        hw_.hwTerminalOff(s.gTerminal);
      }
      if (to.terminal != s.gTerminal) {
        s.gTerminal = to.terminal;
        if (newValue != 0) {
          hw_.hwShowTerminalState(s.gTerminal);
          if (!confirm({true, shownOutput, hw_.hwGetTerminalName(s.gTerminal)})) {
            s.gTerminal = prevTerminal;
            s.gFunction = prevFunction;
            s.gRange = prevRange;
            hw_.hwSetTerminalFunction(s.gTerminal, s.gFunction);
            hw_.hwSetTerminalRange(s.gTerminal, tables_.range(prevFunction, prevRange).RangeCode);
            hw_.hwSetOutput(s.gTerminal, prevSent, true, false);
            result = kNoError;
            break;
          }
          needConfirm = false;
        }
      }
      hw_.hwSetTerminalFunction(s.gTerminal, s.gFunction);
      s.gRange = 1;
      if (has(s.gFunction, kFlagAcFrequency))
        gfSetACFrequency(s.gACFreq, s.gACFreqUnits, s.gTerminal);
    }

    // 7. Large step.
    if (needConfirm) {
      changed = true;
      if (!confirm({false, shownOutput, hw_.hwGetTerminalName(s.gTerminal)})) {
        result = kNoError;
        break;
      }
    }

    // 8. The lowest range that holds the value.
    const FunctionDef& def = tables_.function(s.gFunction);
    const double c = def.SignedRanges ? v : std::fabs(v);
    uint8_t r = 0;
    for (uint8_t i = 1; i <= def.RangeCount; ++i) {
      if (tables_.range(s.gFunction, i).FullScale >= c) {
        r = i;
        break;
      }
    }
    if (r == 0) {
      result = kOverRange;
      break;
    }

    // 9. A range change happens at zero output.
    if (r != s.gRange) {
      changed = true;
      s.gRange = r;
      hw_.hwSetOutput(s.gTerminal, 0, true, true);
      hw_.hwSetTerminalRange(s.gTerminal, tables_.range(s.gFunction, r).RangeCode);
      if (has(s.gFunction, kFlagFrequencyPerRange))
        gfSetACFrequency(s.gACFreq, s.gACFreqUnits, s.gTerminal);
    }

    // 10. The output itself.
    finalAnswer = hw_.hwSetOutput(s.gTerminal, v, true, false);
    if (finalAnswer != kDriverOk) {
      result = kError;
      break;
    }

    // 11. The scope generators report what they really produce.
    if (s.gFunction == code(F::Frequency100MHz) || s.gFunction == code(F::Period100MHz)) {
      double actualScaled = 0;
      std::string actualUnits;
      if (gfConvertToSensibleUnits(actualScopeValue(s.gFunction, v), actualScaled, actualUnits) ==
          kNoError) {
        s.gOutputValue = actualScaled;
        s.gOutputUnits = actualUnits;
      }
    }
    applied = true;
    lastChanged_ = changed;
    host_.setBusyPointer(false);
    return kNoError;
  } while (false);

  // 12. Undo.
  changed = true;
  s.gOutputValue = prevValue;
  s.gOutputUnits = prevUnits;
  const bool moved =
      s.gTerminal != prevTerminal || s.gFunction != prevFunction || s.gRange != prevRange;
  if (finalAnswer == kDriverUserAborted || !s.gOutputReady) {
    // The operator stopped the ramp, or an output fault switched the output off meanwhile: the
    // output stays off, and the model says so: the next value selects the function again.
    s.gOutputValue = 0;
    s.gOutputReady = false;
    s.gTerminal = prevTerminal;
    s.gFunction = prevFunction;
    s.gRange = prevRange;
  } else if (moved) {
    const uint8_t present = s.gTerminal;
    s.gRange = prevRange;
    {
      Restore<uint8_t> held(s.gFunction, prevFunction);
      s.gFunction = 0;
      hw_.hwTerminalOff(present);
    }
    // The previous terminal is free already: it was switched off when the function moved.
    s.gTerminal = prevTerminal;
    hw_.hwSetTerminalFunction(s.gTerminal, s.gFunction);
    hw_.hwSetTerminalRange(s.gTerminal, tables_.range(prevFunction, prevRange).RangeCode);
    hw_.hwSetOutput(s.gTerminal, prevSent, true, false);
  }
  if (finalAnswer == kDriverOutputCancelled) result = kNoError;
  lastChanged_ = changed;
  host_.setBusyPointer(false);
  return result;
}

// ---- frequency and duty cycle -------------------------------------------------------------

int16_t Calibrator::gfSetACFrequency(double hz, std::string_view units, uint8_t terminal) {
  OutputState& s = state_;
  double low = 0, high = 0;
  bool forceHz = false;
  if (has(s.gFunction, kFlagAcFrequency)) {
    const AcFrequency& window = functionFacts(s.gFunction).acFrequency;
    low = window.low;
    high = window.high != 0 ? window.high : tables_.range(s.gFunction, s.gRange).MaxACFreq;
    forceHz = window.forceHz;
  }
  s.gACFreqUnits = forceHz ? "Hz" : std::string(units);
  double f = std::isnan(hz) ? low : hz;
  if (f < low) f = low;
  if (f > high) f = high;
  hw_.hwSetACFreq(terminal, f);
  double readBack = f;  // without a unit, what was sent
  hw_.hwGetACFreq(terminal, readBack);
  s.gACFreq = std::isfinite(readBack) ? readBack : f;
  return kNoError;
}

int16_t Calibrator::gfSetPanelFrequency(double hz, std::string_view units) {
  OutputState& s = state_;
  if (!std::isfinite(hz)) return kNoError;
  const double prevFreq = s.gACFreq;
  const std::string prevUnits = s.gACFreqUnits;
  s.gACFreqUnits = std::string(units);
  bool changed = false, applied = false;
  const bool crosses = (s.gACFreq > 20000 && hz < 20001) || (s.gACFreq < 20001 && hz > 20000);
  if (has(s.gFunction, kFlagFrequencyPair) && crosses) {
    s.gACFreq = hz;
    setOutputValue(gfGetOutputValue(), changed, s.gDevPPM, applied);
    // When the move did not happen (cancelled or refused), the frequency of the function that
    // stays is the one it had.
    const bool onHiFreq = s.gFunction == code(F::AcVoltsHiFreq);
    if (onHiFreq != (s.gACFreq > 20000) || !applied) {
      s.gACFreq = prevFreq;
      s.gACFreqUnits = prevUnits;
    }
  } else {
    gfSetACFrequency(hz, units, s.gTerminal);
    setOutputValue(gfGetOutputValue(), changed, s.gDevPPM, applied);
  }
  return kNoError;
}

int16_t Calibrator::gfSetDutyCycleFreq(double hz) {
  OutputState& s = state_;
  if (!std::isfinite(hz)) return kError;
  int16_t result = kNoError;
  {
    // The signal's frequency is sent as the output of the frequency function.
    Restore<uint8_t> back(s.gFunction, code(F::DutyCycle));
    s.gFunction = code(F::Frequency);
    hw_.hwSetOutput(s.gTerminal, hz, true, false);
    double scaled = 0;
    std::string units;
    result = gfConvertToSensibleUnits(hz, scaled, units);
    if (result == kNoError) {
      s.gDutyFreqValue = scaled;
      s.gDutyFreqUnits = units;
    }
  }
  hw_.hwSetOutput(s.gTerminal, s.gOutputValue, true, false);
  return result;
}

int16_t Calibrator::gfReadBackOutput() {
  OutputState& s = state_;
  if (!s.gUnitConnected) return kNoError;
  const double value = hw_.hwGetOutput(s.gTerminal);
  double scaled = 0;
  std::string units;
  const int16_t result = gfConvertToSensibleUnits(value, scaled, units);
  if (result == kNoError) {
    s.gOutputValue = scaled;
    s.gOutputUnits = units;
  }
  return result;
}

// ---- steps and deviation ------------------------------------------------------------------

int16_t Calibrator::setNominal(double value) {
  bool changed = false;
  return gfSetOutputValue(value, changed);
}

int16_t Calibrator::gfToggleOutputPolarity() {
  if (!state_.gOutputReady) return kNoError;
  return setNominal(-gfGetOutputValue());
}

int16_t Calibrator::gfOutputPlusX(int16_t x) {
  if (!state_.gOutputReady) return kNoError;
  return setNominal(gfGetOutputValue() + x);
}

int16_t Calibrator::gfOutputMinusX(int16_t x) {
  if (!state_.gOutputReady) return kNoError;
  return setNominal(gfGetOutputValue() - x);
}

int16_t Calibrator::gfTimesTenOutput() {
  if (!state_.gOutputReady) return kNoError;
  return setNominal(gfGetOutputValue() * 10);
}

int16_t Calibrator::gfDivideTenOutput() {
  if (!state_.gOutputReady) return kNoError;
  double w = gfGetOutputValue() / 10;
  if (std::fabs(w) < tables_.range(state_.gFunction, 1).Resolution) w = 0;
  return setNominal(w);
}

int16_t Calibrator::gfSetZeroDeviation() {
  OutputState& s = state_;
  if (s.gDevPPM == 0) return kNoError;
  const int32_t before = s.gDevPPM;
  s.gDevPPM = 0;
  bool changed = false, applied = false;
  const int16_t result = setOutputValue(gfGetOutputValue(), changed, before, applied);
  if (!applied) s.gDevPPM = before;
  return result;
}

int16_t Calibrator::gfChangeDeviation(int16_t stepPPM, bool& changed) {
  OutputState& s = state_;
  changed = false;
  const int32_t before = s.gDevPPM;
  if (stepPPM > 0) {
    if (s.gDevPPM >= kDevPPMLimit) return kDevLimit;
    s.gDevPPM = s.gDevPPM + stepPPM > kDevPPMLimit ? kDevPPMLimit : s.gDevPPM + stepPPM;
  } else {
    if (s.gDevPPM <= -kDevPPMLimit) return kDevLimit;
    s.gDevPPM = s.gDevPPM + stepPPM < -kDevPPMLimit ? -kDevPPMLimit : s.gDevPPM + stepPPM;
  }
  bool applied = false;
  const int16_t result = setOutputValue(gfGetOutputValue(), changed, before, applied);
  if (!applied) s.gDevPPM = before;
  return result;
}

}  // namespace panel
