// The frame every exported method runs in, written once:
//   1. trace ">" + name with the entry text (level 1);
//   2. the method's pre-check; a failure is the result;
//   3. otherwise the operation; its code is the result;
//   4. trace "<" + name with the exit text and the result (decimal, or True/False for the two
//      methods that answer a Boolean); output parameters appear as they stand, also after a
//      failure;
//   5. return the result.
// TranslateErrorCode passes through it untraced. A method refused at design time fails with
// automation error 387 instead of a result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/variant.h"
#include "driver/method_table.h"

namespace driver {

using TraceValues = std::vector<automation::Variant>;

// Values as a trace writes them (Booleans as True/False).
inline automation::Variant traceValue(bool b) {
  return automation::Variant::boolean(b);
}
inline automation::Variant traceValue(uint8_t v) {
  return automation::Variant(v);
}
inline automation::Variant traceValue(int32_t v) {
  return automation::Variant(v);
}
inline automation::Variant traceValue(double v) {
  return automation::Variant(v);
}
inline automation::Variant traceValue(const std::string& v) {
  return automation::Variant(v);
}
inline automation::Variant traceValue(automation::Date v) {
  return automation::Variant(v);
}

// The run of labels with their values.
std::string FormatTraceText(const TraceLabels& labels, const TraceValues& values);

// The pre-checks of the table; 0 when the check passes. Design is not a code: see the frame.
uint8_t CheckUnitRunning();
uint8_t CheckUnitState();
uint8_t CheckCalMode();

struct FrameCall {
  automation::DispId id;
  bool designTime = false;         // the host is designing
  int* automationError = nullptr;  // receives 387 when the method is refused at design time
};

uint8_t RunMethod(const FrameCall& call, const TraceValues& entry,
                  const std::function<uint8_t()>& operation,
                  const std::function<TraceValues()>& exit = {});
bool RunBooleanMethod(const FrameCall& call, const TraceValues& entry,
                      const std::function<bool()>& operation);

}  // namespace driver
