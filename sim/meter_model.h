// The simulated HP34401A's command interpreter and the state its commands change: measuring
// function and per-function range, resolution and integration time, trigger source, math
// (null and statistics), calibration security, message and values, display and beeper, and
// the error queue. It knows nothing of time or wires: executing a line gives the answers and
// the time the meter is busy with it.
//
//   *IDN?            HEWLETT-PACKARD,34401A,0,11-5-2
//   CONFigure?       "VOLT +1.000000E+01,+3.000000E-06"   ("CONT", "DIOD" without settings)
//   READ?            +1.23450000E+00    (overload +9.90000000E+37)
//   SYSTem:ERRor?    -113,"Undefined header"   or   +0,"No error"
//   CALibration:STRing?  "message"      CALibration:SECure:STATe?  1 (secured) or 0
//   CALCulate:FUNCtion?  NULL | DB | DBM | AVER | LIM      CALCulate:STATe?  0 | 1
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/meter_errors.h"
#include "sim/meter_functions.h"
#include "sim/meter_scpi.h"

namespace sim {

struct MeterError {
  int code = 0;
  std::string text;
};

struct MeterSettings {
  double range = 10;
  bool autoRange = true;
  double nplc = 10;
  // Resolution as a fraction of the range; set by the integration time where there is one.
  double resolutionFactor = 3e-7;
  double resolution() const { return resolutionFactor * range; }
};

class MeterModel {
 public:
  static constexpr const char* kIdentity = "HEWLETT-PACKARD,34401A,0,11-5-2";
  static constexpr const char* kFactorySecurityCode = "HP034401";
  static constexpr size_t kErrorQueueSize = 20;

  struct LineResult {
    std::vector<std::string> answers;  // one per query on the line, in order
    int64_t busyUs = 0;                // how long the meter works on the line
  };

  MeterModel();

  LineResult execute(std::string_view line);

  // The measured quantity: what the input terminals see, in the function's base unit.
  void setReadingSource(std::function<double()> source) { source_ = std::move(source); }
  void setReading(double value) {
    source_ = [value] { return value; };
  }
  // Wires the inputs to a source of true values per function (infinite for an open input). A
  // wired meter reads them with its own errors (meter_errors.h) and its adjustments (CAL?)
  // correct them; one that is not wired reads its reading source as it is and CAL? only counts.
  void setInputs(std::function<double(MeterFunction)> inputs) { inputs_ = std::move(inputs); }
  bool wired() const { return static_cast<bool>(inputs_); }
  MeterErrors& accuracy() { return accuracy_; }
  const MeterErrors& accuracy() const { return accuracy_; }
  // Called after each adjustment the meter takes, to keep its state.
  void setAdjustedHandler(std::function<void()> handler) { adjusted_ = std::move(handler); }
  void setCalibrationCount(long count) { calCount_ = count; }

  // ---- what the meter holds --------------------------------------------------------------
  MeterFunction function() const { return function_; }
  const MeterSettings& settings(MeterFunction f) const { return settings_[slot(f)]; }
  const std::string& triggerSource() const { return triggerSource_; }
  const std::string& mathFunction() const { return mathFunction_; }
  bool mathEnabled() const { return mathEnabled_; }
  double nullOffset() const { return nullOffset_; }
  long statisticsCount() const { return statCount_; }
  bool calibrationSecured() const { return secured_; }
  const std::string& calibrationMessage() const { return calMessage_; }
  double calibrationValue() const { return calValue_; }
  long calibrationCount() const { return calCount_; }
  const std::string& displayText() const { return displayText_; }
  bool displayOn() const { return displayOn_; }
  bool beeperEnabled() const { return beeperEnabled_; }
  int beeps() const { return beeps_; }
  bool remote() const { return remote_; }
  const std::deque<MeterError>& errors() const { return errors_; }
  void setSecurityCode(std::string code) { securityCode_ = std::move(code); }
  // How long a reading of the present function takes with its present settings.
  int64_t readingTimeUs() const;

 private:
  struct Reply {
    std::string answer;
    bool answered = false;
    int64_t busyUs = 0;
  };
  using Handler = std::function<void(MeterModel&, const ScpiUnit&, Reply&)>;
  enum class Access : uint8_t { Command, Query, Both };
  struct Row {
    HeaderPattern pattern;
    Access access;
    Handler handler;
  };

  void buildCommandTable();
  void add(std::string_view pattern, Access access, Handler handler);
  // A setting: its query answers what `answer` gives, its command hands the unit to `set`.
  void addSetting(std::string_view pattern, std::function<std::string(MeterModel&)> answer,
                  std::function<void(MeterModel&, const ScpiUnit&)> set);
  void addFunctionRows(const MeterFunctionInfo& info);
  void executeUnit(const ScpiUnit& unit, Reply& reply);
  // Queues the error with its text.
  void pushError(int code);
  static int slot(MeterFunction f);
  MeterSettings& settingsOf(MeterFunction f) { return settings_[slot(f)]; }

  // Parameter checks; each queues the meter's error and returns false when it fails.
  bool paramCount(const ScpiUnit& unit, size_t min, size_t max);
  bool boolParam(const ScpiParam& param, bool* value);

  void reset();
  void configure(const MeterFunctionInfo& info, const ScpiUnit& unit);
  // Each works on `s` and queues the meter's error when the parameter is refused.
  bool applyRange(const MeterFunctionInfo& info, const ScpiParam& param, MeterSettings& s);
  bool applyResolution(const MeterFunctionInfo& info, const ScpiParam& param, MeterSettings& s);
  bool applyNplc(const ScpiParam& param, MeterSettings& s);
  std::string configurationText() const;
  void takeReading(Reply& reply);
  // The range a reading of `magnitude` uses with the present settings; nothing when it
  // overloads the meter.
  std::optional<double> readingRange(double magnitude) const;
  void adjust(Reply& reply);

  std::vector<Row> rows_;
  std::function<double()> source_;
  std::function<double(MeterFunction)> inputs_;
  std::function<void()> adjusted_;
  MeterErrors accuracy_;

  MeterFunction function_ = MeterFunction::DcVolts;
  MeterSettings settings_[kMeterFunctionCount];
  std::string triggerSource_ = "IMM";
  std::string mathFunction_ = "NULL";
  bool mathEnabled_ = false;
  double nullOffset_ = 0;
  double statMin_ = 0, statMax_ = 0, statSum_ = 0;
  long statCount_ = 0;

  bool secured_ = true;
  std::string securityCode_ = kFactorySecurityCode;
  std::string calMessage_;
  double calValue_ = 0;
  long calCount_ = 0;

  std::string displayText_;
  bool displayOn_ = true;
  bool beeperEnabled_ = true;
  int beeps_ = 0;
  bool remote_ = false;
  std::deque<MeterError> errors_;
};

}  // namespace sim
