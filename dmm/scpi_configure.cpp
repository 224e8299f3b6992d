// Measuring function, range, resolution and integration time.
#include <string>

#include "dmm/answer_text.h"
#include "dmm/function_table.h"
#include "dmm/scpi_commands.h"

namespace dmm {
namespace {

// Pause lengths in milliseconds. Each is passed to pause, a plain sleep of the host's thread,
// after the matching line goes out and before the next command or query.
constexpr uint32_t kAfterConfigureMs = 500;
constexpr uint32_t kAfterResolutionMs = 200;
constexpr uint32_t kAfterRangeMs = 500;
constexpr uint32_t kAfterIntegrationTimeMs = 100;

// The meter's two fast integration times, named exactly whatever rounding the caller's value
// carries.
std::string integrationTimeText(double nplc) {
  // A caller's 0.02 that arrives as 0.0199999 or 0.0201 still falls in this band and goes out as
  // exactly "0.02". Any value outside both bands goes through meterNumber, and callers treat its
  // empty text as a value the meter can't take.
  if (nplc >= 0.019 && nplc <= 0.021) return "0.02";
  if (nplc >= 0.19 && nplc <= 0.21) return "0.2";
  return meterNumber(nplc);
}

}  // namespace

DMMErrs ScpiCommands::SetFunction(int32_t functionCode) {
  // The reading mode returns to plain readings even when the meter type is refused, so a later
  // TakeReading sends no statistics query.
  state_.readingMode = DMMReadMode_All;
  if (!typeOk()) return DMMErr_InvalidDMMType;
  const FunctionRow* function = findFunction(functionCode);
  if (!function) return DMMErr_FuncNotSupported;

  // The function is recorded before the line goes out and reset to unknown at the end on any
  // failure. After a failed change, SetRange, SetResolution and SetIntegrationTime therefore
  // return DMMErr_CurrentFuncUnknown rather than using a prefix the meter did not confirm.
  state_.currentFunction = functionCode;
  DMMErrs result = send("CONFigure:" + std::string(function->name));
  std::string answer;
  if (result == DMMErr_None) {
    pause(kAfterConfigureMs);
    result = query("CONFigure?", answer);
  }
  // The meter names its function in quotes ("VOLT ...", "FRES ..."); the first letters tell.
  if (result == DMMErr_None && talking()) {
    // Only the opening quote and two letters are compared. For a name beginning "FRES", the
    // expected text is "\"FR", which an answer of "FRES +1.000000E+02,..." in quotes matches.
    const std::string expected = ("\"" + upperCased(function->name)).substr(0, 3);
    if (upperCased(trimmed(answer)).substr(0, 3) != expected) result = DMMErr_OperationFailed;
  }
  if (result != DMMErr_None) state_.currentFunction = DMMFunc_Unknown;
  return result;
}

DMMErrs ScpiCommands::SetResolution(int32_t resOpt, double resVal) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  std::string value;
  switch (resOpt) {
    case DMMResOpt_Min:
      value = "MIN";
      break;
    case DMMResOpt_Max:
      value = "MAX";
      break;
    case DMMResOpt_Value:
      value = meterNumber(resVal);
      break;
    default:
      return DMMErr_InvalidResOpt;
  }
  if (value.empty()) return DMMErr_InvalidResOpt;  // not a number the meter can take
  const FunctionRow* function = findFunction(state_.currentFunction);
  if (!function) return DMMErr_CurrentFuncUnknown;

  std::string line;
  // The function's row decides what happens: a RESolution line under its own prefix, a CONF line
  // with range MAX, success without traffic, or a refusal.
  switch (function->resolution) {
    case Setting::Sent:
      line = std::string(function->prefix) + "RESolution " + value;
      break;
    case Setting::ConfForm:
      // With a name of FREQuency and option MIN this gives "CONF:FREQuency MAX,MIN".
      line = "CONF:" + std::string(function->name) + " MAX," + value;
      break;
    case Setting::Skipped:
      return DMMErr_None;
    case Setting::Refused:
      return DMMErr_InvalidForFunc;
  }
  DMMErrs result = send(line);
  // The pause follows the send even when the send failed, and the send's result is returned
  // afterwards.
  pause(kAfterResolutionMs);
  return result;
}

DMMErrs ScpiCommands::SetRange(int32_t rangeOpt, double rangeVal) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  std::string setting;
  switch (rangeOpt) {
    case DMMRangeOpt_Min:
      setting = "RANGe MIN";
      break;
    case DMMRangeOpt_Max:
      setting = "RANGe MAX";
      break;
    case DMMRangeOpt_Value: {
      std::string value = meterNumber(rangeVal);
      // An option the meter can't take is reported before the current function is looked up. So an
      // unknown function with a bad value still gives DMMErr_InvalidRangeOpt.
      if (value.empty()) return DMMErr_InvalidRangeOpt;
      setting = "RANGe " + value;
      break;
    }
    case DMMRangeOpt_Auto:
      setting = "RANGe:AUTO ON";
      break;
    default:
      return DMMErr_InvalidRangeOpt;
  }
  const FunctionRow* function = findFunction(state_.currentFunction);
  if (!function) return DMMErr_CurrentFuncUnknown;
  // Range has no Refused case. Skipped rows succeed without traffic, and every other row sends the
  // prefixed line.
  if (function->range == Setting::Skipped) return DMMErr_None;

  DMMErrs result = send(std::string(function->prefix) + setting);
  pause(kAfterRangeMs);
  return result;
}

DMMErrs ScpiCommands::SetIntegrationTime(double nplCycles) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  const FunctionRow* function = findFunction(state_.currentFunction);
  if (!function) return DMMErr_CurrentFuncUnknown;
  // Here the function is checked before the value, the reverse of SetRange and SetResolution, so
  // an unknown function takes precedence over a bad value.
  if (function->integrationTime == Setting::Refused) return DMMErr_InvalidForFunc;
  const std::string value = integrationTimeText(nplCycles);
  if (value.empty()) return DMMErr_OperationFailed;  // not a number the meter can take

  DMMErrs result = send(std::string(function->prefix) + "NPLC " + value);
  pause(kAfterIntegrationTimeMs);
  return result;
}

}  // namespace dmm
