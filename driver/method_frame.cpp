#include "driver/method_frame.h"

#include "automation/variant.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

// Runs the check of `check`; 0 when it passes. Sets *refused for a design-time refusal.
uint8_t preCheck(PreCheck check, const FrameCall& call, bool* refused) {
  switch (check) {
    case PreCheck::Running:
      return CheckUnitRunning();
    case PreCheck::State:
      return CheckUnitState();
    case PreCheck::Cal:
      return CheckCalMode();
    case PreCheck::Design:
      if (call.designTime) *refused = true;
      return kErrNone;
    case PreCheck::None:
    case PreCheck::Own:
      return kErrNone;
  }
  return kErrNone;
}

bool methodsTraced(const MethodRow& row) {
  return row.traced && traceEnabled(kTraceMethods);
}

void traceEntry(const MethodRow& row, const TraceValues& entry) {
  if (methodsTraced(row))
    TraceDebug(kTraceMethods, std::string(">") + row.name, FormatTraceText(row.entry, entry), "");
}

void traceExit(const MethodRow& row, const std::function<TraceValues()>& exit,
               const std::string& result) {
  if (methodsTraced(row)) {
    TraceDebug(kTraceMethods, std::string("<") + row.name,
               FormatTraceText(row.exit, exit ? exit() : TraceValues{}), result);
  }
}

}  // namespace

std::string FormatTraceText(const TraceLabels& labels, const TraceValues& values) {
  std::string text;
  for (size_t i = 0; i < labels.size() && labels[i].text; ++i) {
    text += labels[i].text;
    const std::string value = i < values.size() ? values[i].text() : std::string();
    switch (labels[i].kind) {
      case LabelKind::Plain:
        text += value;
        break;
      case LabelKind::Quoted:
        text += "\"" + value + "\"";
        break;
      case LabelKind::Secret:
        text += std::string("\"") + kSecretMask + "\"";
        break;
    }
  }
  return text;
}

uint8_t CheckUnitRunning() {
  const DriverState& st = driverState();
  if (!st.linkOpen) return kErrNotConnected;
  if (st.unitState != kUnitRunning) return kErrUnitNotRunning;
  return kErrNone;
}

uint8_t CheckUnitState() {
  return driverState().unitState == kUnitRunning ? kErrNone : kErrNotValidInState;
}

uint8_t CheckCalMode() {
  if (uint8_t r = CheckUnitState(); r != kErrNone) return r;
  return driverState().calMode ? kErrNone : kErrNotValidOutsideCalMode;
}

uint8_t RunMethod(const FrameCall& call, const TraceValues& entry,
                  const std::function<uint8_t()>& operation,
                  const std::function<TraceValues()>& exit) {
  const MethodRow& row = methodRow(call.id);
  traceEntry(row, entry);
  bool refused = false;
  uint8_t result = preCheck(row.check, call, &refused);
  if (refused) {
    if (call.automationError) *call.automationError = automation::kErrSetNotPermitted;
    traceExit(row, exit, "Error " + std::to_string(automation::kErrSetNotPermitted));
    return kErrNone;
  }
  if (result == kErrNone) result = operation();
  traceExit(row, exit, std::to_string(result));
  return result;
}

bool RunBooleanMethod(const FrameCall& call, const TraceValues& entry,
                      const std::function<bool()>& operation) {
  const MethodRow& row = methodRow(call.id);
  traceEntry(row, entry);
  const bool result = operation();
  traceExit(row, {}, result ? "True" : "False");
  return result;
}

}  // namespace driver
