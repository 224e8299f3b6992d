/*
 * Filters trace lines by the thread's debug level and hands those that pass to the thread's
 * notifier as OnDebug events, with the module named through the module-name lookup. traceError
 * turns a result code and its text into one level-1 failure line.
 */
#include "buslink/debug_trace.h"

#include "buslink/module_names.h"
#include "buslink/notifier.h"
#include "buslink/result_codes.h"
#include "buslink/thread_state.h"

namespace bexa {

// A line passes when its level is at most debugLevel, so a debugLevel of 0 silences levels 1 to 4.
bool traceEnabled(uint8_t level) { return level <= threadState().debugLevel; }

void DebugTrace(uint8_t level, uint8_t modNum, const std::string& msg) {
  if (!traceEnabled(level)) return;
  // For a module number other than 0 this lookup traces its own level-2 entry line, which comes
  // back through DebugTrace with module 0.
  std::string sModule = traceModuleName(modNum);
  // The notifier may go while its event runs; keep it for the call.
  std::shared_ptr<CNotifier> notifier = threadNotifier();
  if (notifier) notifier->FireOnDebug(level, sModule, msg);
}

void traceError(const char* method, uint8_t code) {
  if (!traceEnabled(kTraceFailures)) return;
  DebugTrace(kTraceFailures, 0,
             std::string("<") + method + " - Error " + std::to_string(code) + " (" +
                 resultText(code) + ")");
}

std::string traceModuleName(uint8_t modNum) { return moduleNameForTrace(modNum); }

}  // namespace bexa
