#include "driver/debug_trace.h"

#include <memory>

#include "driver/driver_state.h"
#include "driver/host_form.h"
#include "driver/notifier.h"

namespace driver {

bool traceEnabled(uint8_t level) {
  return (driverState().debugMask() & level) == level;
}

void TraceDebug(uint8_t level, const std::string& sMethod, const std::string& sParams,
                const std::string& sReturn) {
  if (!traceEnabled(level)) return;
  if (std::shared_ptr<CNotifier> n = processNotifier()) n->FireOnDebug(sMethod, sParams, sReturn);
  if (driverState().settings.suppressDebugBox()) return;
  if (HostForm* form = hostForm()) {
    form->site().prompts().messageBox("Debug",
                                      "F: " + sMethod + "\rP: " + sParams + "\rR: " + sReturn,
                                      platform::MessageIcon::Information);
  }
}

}  // namespace driver
