// The output model (modCalibrator): conversions between base and display units, the present
// output with its deviation, and every operation that changes what the calibrator puts out.
// All driver traffic goes through the access layer; the confirmation dialog, the busy pointer
// and the waits go through the output host.
//
// Automatic function switching when a value is set (v = |deviated value| in base units,
// f = |gACFreq|, "base" = gBaseFunction on gBaseTerminal):
//
//   present      condition                       new function, terminal
//   1, 2         v > 22                          3 on 1
//   3            v <= 22                         base
//   4, 5, 32     v > 20.2                        6 on 1
//   4, 5, 32     v <= 20.2, f > 20000            32 on 10
//   4, 5, 32     v <= 20.2, f <= 20000           4 on 1
//   6            v <= 20.2                       base
//   7, 8, 9      v <= 0.22 / <= 2.2 / above      base / 8 on 4 / 9 on 4
//   10, 11, 12   v <= 0.22 / <= 2.2 / above      base / 11 on 4 / 12 on 4
//   21 / 22      v > 22 / v <= 22                22 / 21, terminal unchanged
//
// Confirmations (frmInterlock): a move to other terminals with a value other than 0, and a
// large step: |new| >= 40 V (functions 1-6, 21, 22, 32) or >= 2 A (7-12) with a change of more
// than 10 % of the present value. A new value of exactly 0 never asks. A cancelled confirmation
// or a refused output puts function, terminal, range and value back as they were; after an
// operator's Stop Output (driver answer 61) or an output fault nothing is sent again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panel/model/calibrator_tables.h"
#include "panel/model/error_report.h"
#include "panel/model/instrument_access.h"
#include "panel/model/output_host.h"
#include "panel/model/output_state.h"
#include "panel/model/panel_texts.h"

namespace panel {

class Calibrator {
 public:
  Calibrator(OutputState& state, CalibratorTables& tables, const PanelTexts& texts,
             InstrumentAccess& hw, OutputHost& host, ErrorReport& report);

  // Separator of the general number format in texts shown to the operator.
  void setDecimalSeparator(std::string separator) { separator_ = std::move(separator); }

  // The function a selection starts from: 3 -> 1, 6 -> 4, 8, 9 -> 7, 11, 12 -> 10, 22 -> 21.
  static uint8_t baseFunctionOf(uint8_t code);

  // ---- state and conversions -------------------------------------------------------------
  void gsInitialiseCalibratorVars();
  int16_t gfConvertToSensibleUnits(double value, double& scaled, std::string& units);
  int16_t gfConvertToUnifiedValue(double value, std::string_view units, double& baseValue,
                                  std::string& unit, double& factor);
  double gfGetOutputValue();          // nominal, base units
  double gfGetDeviatedOutputValue();  // with the deviation, in gOutputUnits
  std::string gfGetPresentRange() const;
  void msSetDevPPM(int32_t ppm) { state_.gDevPPM = ppm; }
  int32_t gfGetDevPPM() const { return state_.gDevPPM; }

  // ---- operations that change the output -------------------------------------------------
  int16_t gfSelectFunction(uint8_t code, int16_t scopeMode);
  int16_t gfSetOutputValue(double newValue, bool& changed);
  int16_t gfSetACFrequency(double hz, std::string_view units, uint8_t terminal);
  int16_t gfSetPanelFrequency(double hz, std::string_view units);
  int16_t gfSetDutyCycleFreq(double hz);
  int16_t gfReadBackOutput();
  void gsApplyAmplitudeWaveform() { hw_.gsApplyAmplitudeWaveform(); }
  int16_t gfToggleOutputPolarity();
  int16_t gfOutputPlusX(int16_t x);
  int16_t gfOutputMinusX(int16_t x);
  int16_t gfTimesTenOutput();
  int16_t gfDivideTenOutput();
  int16_t gfSetZeroDeviation();
  int16_t gfChangeDeviation(int16_t stepPPM, bool& changed);

  // The changed flag of the last value set (by any of the operations above): function,
  // terminal or range moved, or a change was undone, so the panel must be laid out again.
  bool lastSetChanged() const { return lastChanged_; }

  const OutputState& state() const { return state_; }

 private:
  struct Switch {
    uint8_t function;
    uint8_t terminal;
  };
  Switch switchFor(double v) const;
  bool largeStep(uint8_t function, double newValue, double presentValue) const;
  bool confirm(const InterlockRequest& request);
  // Sets a value; an undo sends the previous value with `undoDevPPM`, the deviation that was in
  // force before the caller changed it. `applied` tells whether the new value reached the unit.
  int16_t setOutputValue(double newValue, bool& changed, int32_t undoDevPPM, bool& applied);
  int16_t setNominal(double value);
  void report(const char* routine, int code, std::string_view description);

  OutputState& state_;
  CalibratorTables& tables_;
  const PanelTexts& texts_;
  InstrumentAccess& hw_;
  OutputHost& host_;
  ErrorReport& report_;
  std::string separator_ = ".";
  bool lastChanged_ = false;
};

}  // namespace panel
