#include "panel/app/app_options.h"

#include <algorithm>
#include <cctype>

namespace panel {
namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

ParsedAppOptions parseAppOptions(const std::vector<std::string>& args) {
  ParsedAppOptions parsed;
  AppOptions& o = parsed.options;
  std::string switches;  // the arguments that are not our options, joined
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        parsed.error = a + " needs a value";
        return;
      }
      into = args[++i];
    };
    if (a == "--simulate") {
      o.simulate = true;
    } else if (a == "--windowed") {
      o.windowed = true;
    } else if (a == "--device") {
      value(o.device);
    } else if (a == "--settings") {
      value(o.settingsFile);
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a.rfind("--", 0) == 0) {
      parsed.error = "unknown option " + a;
    } else {
      switches += " " + upper(a);
    }
    if (!parsed.error.empty()) return parsed;
  }
  if (o.simulate && o.device) parsed.error = "--simulate and --device exclude each other";
  o.noDemo = switches.find("NODEMO") != std::string::npos;
  o.noG = switches.find("NOG") != std::string::npos;
  return parsed;
}

std::string appUsageText() {
  return "usage: tavix [--simulate | --device PATH] [--windowed] [--settings FILE] [NODEMO] [NOG]\n"
         "  --simulate        run on the simulated unit, in process\n"
         "  --device PATH     the unit's serial device\n"
         "  --windowed        a normal window instead of the full screen\n"
         "  --settings FILE   the settings file to use\n"
         "  NODEMO            never show the DEMO MODE label\n"
         "  NOG               conductance down to 10 nS only; no 1 nS and 1 GR presets\n";
}

}  // namespace panel
