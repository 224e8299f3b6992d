// Readings, the statistics modes and the null function.
#include <optional>
#include <string>

#include "dmm/answer_text.h"
#include "dmm/scpi_commands.h"

namespace dmm {
namespace {

// Pauses in milliseconds: one between setting the trigger source and READ?, and one after each
// CALCulate line so the meter has acted before the next query checks it.
constexpr uint32_t kTriggerToReadMs = 20;
constexpr uint32_t kAfterStatisticsLineMs = 100;
constexpr uint32_t kAfterNullLineMs = 100;

// The query that replaces a reading in a statistics mode; null for every other mode.
const char* statisticsQuery(int32_t mode) {
  // Only the Min and Max modes swap the reading for a statistic. DMMReadMode_All and any other
  // value keep the plain READ? answer.
  switch (mode) {
    case DMMReadMode_Min:
      return "CALCulate:AVERage:MINimum?";
    case DMMReadMode_Max:
      return "CALCulate:AVERage:MAXimum?";
    default:
      return nullptr;
  }
}

}  // namespace

// The answer is emptied first, so a failed send leaves it empty rather than holding an earlier
// answer. send also flushes pending input before the query goes out.
DMMErrs ScpiCommands::query(std::string_view line, std::string& answer) {
  answer.clear();
  if (DMMErrs result = send(line)) return result;
  return transport_.read(answer);
}

DMMErrs ScpiCommands::toReading(const std::string& answer, double& reading) const {
  // While disabled, the transport returns empty answers, so the reading is forced to 0 instead of
  // failing to parse.
  if (!talking()) {
    reading = 0;
    return DMMErr_None;
  }
  std::optional<double> value = leadingNumber(answer);
  if (!value) return DMMErr_InvalidReadingReceived;
  reading = *value;
  return DMMErr_None;
}

DMMErrs ScpiCommands::TakeReading(double& reading) {
  // Zeroed first so that every failure path leaves the caller a defined 0.
  reading = 0;
  if (!typeOk()) return DMMErr_InvalidDMMType;
  // A reading still awaited from TakeReadingDontWait is given up.
  state_.readingPending = false;
  if (DMMErrs result = send("TRIGger:SOURce IMMediate")) return result;
  pause(kTriggerToReadMs);
  if (DMMErrs result = send("READ?")) return result;
  std::string answer;
  // The READ? answer is read even in a statistics mode, which takes it off the line before the
  // statistics query goes out.
  DMMErrs result = transport_.read(answer);
  if (const char* statistics = statisticsQuery(state_.readingMode)) {
    // Asked even when the reading itself failed: the statistic is what the caller wants.
    result = query(statistics, answer);
  }
  if (result != DMMErr_None) return result;
  return toReading(answer, reading);
}

DMMErrs ScpiCommands::TakeReadingDontWait() {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  if (DMMErrs result = send("TRIGger:SOURce IMMediate")) return result;
  // Marked only while enabled, because no answer ever comes while disabled. It is marked before
  // READ? so that drain and send treat late input as belonging to this reading; a failed send
  // clears the mark.
  if (state_.enabled) state_.readingPending = true;
  pause(kTriggerToReadMs);
  // This send does not flush, because flushing would call drain and clear the pending mark just
  // set.
  if (DMMErrs result = transport_.send("READ?", false)) {
    state_.readingPending = false;
    return result;
  }
  return DMMErr_None;
}

bool ScpiCommands::collectPendingReading(double* reading) {
  std::string answer;
  // Returns false on a failed read. A timed-out read has already passed through the transport's
  // drain, which clears the pending mark.
  if (transport_.read(answer) != DMMErr_None) return false;
  state_.readingPending = false;
  // In a statistics mode the statistic replaces the reading. If the statistics send fails, the
  // READ? answer stands. An answer with no leading number reports 0, and the result is still true.
  if (const char* statistics = statisticsQuery(state_.readingMode)) {
    if (send(statistics) == DMMErr_None) transport_.read(answer);
  }
  *reading = leadingNumber(answer).value_or(0.0);
  return true;
}

DMMErrs ScpiCommands::SetReadingMode(int32_t mode) {
  if (!typeOk()) return DMMErr_InvalidDMMType;
  // The mode is recorded before any line goes out, including a mode that is then refused, so
  // TakeReading uses it at once.
  state_.readingMode = mode;
  std::string answer;
  DMMErrs result;
  // Switching back to plain readings touches the meter only when AVERage is the active calculate
  // function, so a running null is left as it is here.
  if (mode == DMMReadMode_All) {
    if ((result = query("CALCulate:FUNCtion?", answer))) return result;
    // Statistics not active: nothing to switch off.
    if (upperCased(trimmed(answer)) != "AVER") return DMMErr_None;
    if ((result = send("CALCulate:STATe OFF"))) return result;
    pause(kAfterStatisticsLineMs);
  } else if (mode == DMMReadMode_Min || mode == DMMReadMode_Max) {
    send("CALCulate:FUNCtion AVERage");  // checked by the query below
    pause(kAfterStatisticsLineMs);
    result = send("CALCulate:STATe ON");
    pause(kAfterStatisticsLineMs);
    if (result) return result;
    if ((result = query("CALCulate:FUNCtion?", answer))) return result;
    if (talking() && upperCased(trimmed(answer)).substr(0, 4) != "AVER")
      return DMMErr_OperationFailed;
  } else {
    return DMMErr_InvalidReadingMode;
  }
  if ((result = query("CALCulate:STATe?", answer))) return result;
  const std::string state = trimmed(answer);
  // Only the opposite state fails: for All an answer of 1 fails, and for Min or Max an answer of 0
  // fails. An empty or unexpected answer, such as the empty answers while disabled, passes.
  if (state == (mode == DMMReadMode_All ? "1" : "0")) return DMMErr_OperationFailed;
  return DMMErr_None;
}

DMMErrs ScpiCommands::SetNull(bool on) {
  // Null first returns to plain readings, so the offset comes from a plain READ? rather than a
  // statistic.
  DMMErrs result = SetReadingMode(DMMReadMode_All);
  if (result) return result;
  double reading = 0;
  // Only switching on takes a reading. Switching off leaves reading at 0, so the offset line at
  // the end sends meterNumber(0).
  if (on && (result = TakeReading(reading))) return result;

  std::string answer;
  send("CALCulate:FUNCtion NULL");  // checked by the query below
  pause(kAfterNullLineMs);
  if ((result = query("CALCulate:FUNCtion?", answer))) return result;
  if (talking() && upperCased(trimmed(answer)) != "NULL") return DMMErr_OperationFailed;

  send(on ? "CALCulate:STATe ON" : "CALCulate:STATe OFF");  // checked by the query below
  pause(kAfterNullLineMs);
  if ((result = query("CALCulate:STATe?", answer))) return result;
  // As in SetReadingMode, only an answer showing the opposite state fails.
  if (trimmed(answer) == (on ? "0" : "1")) return DMMErr_OperationFailed;

  // The offset line is sent after the state is confirmed, and it is the only line here whose
  // effect no query checks.
  return send("CALCulate:NULL:OFFSet " + meterNumber(reading));
}

}  // namespace dmm
