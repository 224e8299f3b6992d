// The meter's own calibration: security state, calibration message and calibration values.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "dmm/answer_text.h"
#include "dmm/scpi_commands.h"

namespace dmm {
namespace {

constexpr uint32_t kAfterSecurityLineMs = 200;

// A security code goes to the meter unquoted: characters that would end the command, start
// another one or open a string would change what the meter is told.
bool changesCommandLine(std::string_view code) {
  return hasControlCharacter(code) || code.find_first_of(";\"'") != std::string_view::npos;
}

// The meter gives a calibration value back with nine significant digits.
bool sameCalibrationValue(double answered, double sent) {
  return std::fabs(answered - sent) <= 1e-8 * std::max(std::fabs(answered), std::fabs(sent));
}

}  // namespace

DMMErrs ScpiCommands::AllowCalibration(bool allow, const std::string& securityCode) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  const std::string code = trimmed(securityCode);
  if (changesCommandLine(code)) return DMMErr_OperationFailed;
  DMMErrs result = send(std::string("CALibration:SECure:STATe ") + (allow ? "OFF," : "ON,") + code);
  if (result) return result;
  pause(kAfterSecurityLineMs);
  std::string answer;
  if (DMMErrs sent = send("CALibration:SECure:STATe?")) return sent;
  result = transport_.read(answer);
  if (talking() && trimmed(answer) != (allow ? "0" : "1")) return DMMErr_OperationFailed;
  return result;
}

DMMErrs ScpiCommands::StoreCalibrationMessage(const std::string& message) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  if (hasControlCharacter(message)) return DMMErr_OperationFailed;
  DMMErrs result = send("CALibration:STRing " + quotedString(message));
  if (result) return result;
  std::string answer;
  if ((result = query("CALibration:STRing?", answer))) return result;
  // The meter answers with the message as a quoted string.
  const std::string stored = upperCased(trimmed(unquotedString(trimmed(answer))));
  if (talking() && stored != upperCased(trimmed(message))) return DMMErr_OperationFailed;
  return DMMErr_None;
}

DMMErrs ScpiCommands::PerformCalibration(double calValue) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  const std::string value = meterNumber(calValue);
  if (value.empty()) return DMMErr_OperationFailed;
  DMMErrs result = send("CALibration:VALue " + value);
  if (result) return result;
  std::string answer;
  if ((result = query("CALibration:VALue?", answer))) return result;
  if (talking()) {
    std::optional<double> answered = leadingNumber(answer);
    if (!answered || !sameCalibrationValue(*answered, calValue)) return DMMErr_OperationFailed;
  }
  // The meter's verdict comes when the calibration step is done; the caller reads it.
  return send("CALibration?");
}

DMMErrs ScpiCommands::RetrieveCalibrationMessage(std::string& message) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  std::string answer;
  DMMErrs result = query("CALibration:STRing?", answer);
  if (result == DMMErr_None) message = unquotedString(trimmed(answer));
  return result;
}

}  // namespace dmm
