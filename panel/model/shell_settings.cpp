#include "panel/model/shell_settings.h"

#include <cctype>

#include "platform/profile.h"

namespace panel {

UnitSettings readUnitSettings(const std::string& settingsFile) {
  const platform::Profile profile = platform::Profile::load(settingsFile);
  UnitSettings s;
  s.has300V = profile.getInt("Unit", "300V", 0);
  s.test = profile.getInt("Unit", "TEST", 0);
  return s;
}

ShellSwitches parseSwitches(std::string_view commandLine) {
  std::string upper(commandLine);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ShellSwitches s;
  s.noDemo = upper.find("NODEMO") != std::string::npos;
  s.noNanoSiemens = upper.find("NOG") != std::string::npos;
  return s;
}

}  // namespace panel
