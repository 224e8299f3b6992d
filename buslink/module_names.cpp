/*
 * Looks up names and error texts of modules in the thread's registry by following a module's
 * definition index into the loaded definitions, then picking the text for the thread's language
 * index. Module numbers count from 1, and 0 stands for the library itself.
 */
#include "buslink/module_names.h"

#include "buslink/debug_trace.h"
#include "buslink/thread_state.h"

namespace bexa {
namespace {

bool listed(uint8_t modNum) {
  return modNum >= 1 && modNum <= threadState().registry.moduleCount;
}

const ModuleDefinition& definitionOf(uint8_t modNum) {
  const ModuleRegistry& r = threadState().registry;
  // Module numbers start at 1 while the list starts at 0; callers check listed() first.
  return r.definitions.at(r.list[modNum - 1].defIndex);
}

}  // namespace

std::string ModGetModuleName(uint8_t modNum) {
  if (modNum == 0) return "(Internal)";
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, 0, ">ModGetModuleName()");
  if (!listed(modNum)) return "???";
  return nameIn(definitionOf(modNum).name, threadState().languageIndex);
}

std::string moduleNameForTrace(uint8_t modNum) {
  return ModGetModuleName(modNum);
}

std::string moduleErrorText(uint8_t modNum, uint8_t errCode) {
  if (traceEnabled(kTraceMethods))
    DebugTrace(kTraceMethods, modNum,
               ">ModTranslateError(ErrCode=" + std::to_string(errCode) + ")");
  if (!listed(modNum)) return "[Invalid Module Number]";
  // Error 0 means no error and gives an empty text, but only after the module number has been
  // checked.
  if (errCode == 0) return "";
  const ModuleDefinition& def = definitionOf(modNum);
  // Bounded by both errorCount and the vector's size; with duplicate codes, the first entry wins.
  for (int e = 0; e < def.errorCount && e < static_cast<int>(def.errors.size()); ++e) {
    const ErrorDefinition& err = def.errors[static_cast<size_t>(e)];
    if (err.code == errCode) return nameIn(err.name, threadState().languageIndex);
  }
  return "[Unknown Error Code]";
}

}  // namespace bexa
