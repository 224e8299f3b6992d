// Reset and remote control, beeper, display and the meter's error queue.
#include <string>

#include "dmm/answer_text.h"
#include "dmm/scpi_commands.h"

namespace dmm {
namespace {

constexpr uint32_t kAfterResetMs = 100;
constexpr uint32_t kAfterClearInInitialiseMs = 100;
constexpr uint32_t kAfterRemoteMs = 200;
constexpr uint32_t kAfterClearInResetMs = 200;

}  // namespace

DMMErrs ScpiCommands::sendOne(std::string_view line) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  return send(line);
}

DMMErrs ScpiCommands::resetAndClear(uint32_t afterClearMs) {
  state_.readingMode = DMMReadMode_All;
  if (!typeOk()) return DMMErr_InvalidDMMType;
  state_.currentFunction = DMMFunc_Unknown;
  transport_.drain(false);
  DMMErrs result;
  if ((result = send("*RST"))) return result;
  pause(kAfterResetMs);
  if ((result = send("*CLS"))) return result;
  pause(afterClearMs);
  return DMMErr_None;
}

DMMErrs ScpiCommands::InitialiseDMM() {
  DMMErrs result;
  if ((result = resetAndClear(kAfterClearInInitialiseMs))) return result;
  if ((result = send("SYSTem:REMote"))) return result;
  pause(kAfterRemoteMs);
  return DMMErr_None;
}

DMMErrs ScpiCommands::ResetDMM() { return resetAndClear(kAfterClearInResetMs); }

DMMErrs ScpiCommands::ClearDMMErrors() {
  return sendOne("*CLS");
}
DMMErrs ScpiCommands::ModeLocal() {
  return sendOne("SYSTem:LOCal");
}
DMMErrs ScpiCommands::ModeRemote() {
  return sendOne("SYSTem:REMote");
}
DMMErrs ScpiCommands::Beep() {
  return sendOne("SYSTem:BEEPer");
}

DMMErrs ScpiCommands::SetBeeper(bool on) {
  return sendOne(on ? "SYSTem:BEEPer:STATe ON" : "SYSTem:BEEPer:STATe OFF");
}

DMMErrs ScpiCommands::ShowMessage(const std::string& message) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  // A line break would end the command early and send the rest as a command of its own.
  if (hasControlCharacter(message)) return DMMErr_OperationFailed;
  return send("DISPlay:TEXT " + quotedString(message));
}

DMMErrs ScpiCommands::CommCheck() {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  std::string identity;
  return query("*IDN?", identity);
}

DMMErrs ScpiCommands::GetDMMError(std::string& error) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  // Whatever arrived is passed on, also when the answer did not complete.
  return query("SYSTEM:ERRor?", error);
}

}  // namespace dmm
