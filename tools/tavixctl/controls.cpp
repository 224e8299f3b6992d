#include "tools/tavixctl/controls.h"

#include "tools/tavixctl/text_util.h"

namespace tavixctl {
namespace {

constexpr ControlEntry kControls[] = {
    {"bexa", "Bexa.BexaControl", "SetDebugLevel"},
    // The driver reads its debug mask from its settings when it starts; the variable overrides
    // the settings file's Unit/Debug key without touching the file.
    {"driver", "PrjKVTavixPlus.KVTavixPlus", "", "TAVIX_DEBUG_MASK"},
    {"dmm", "DMMControllers.DMMControl", ""},
};

}  // namespace

bool findControl(std::string_view nameOrProgId, ControlEntry* entry) {
  for (const auto& c : kControls) {
    if (equalsNoCase(c.name, nameOrProgId) || equalsNoCase(c.progId, nameOrProgId)) {
      *entry = c;
      return true;
    }
  }
  // A ProgID always has the form Library.Class.
  if (nameOrProgId.find('.') == std::string_view::npos) return false;
  *entry = {nameOrProgId, nameOrProgId, ""};
  return true;
}

}  // namespace tavixctl
