// Where files live. The settings file and the activity log share one configuration folder:
// $TAVIX_CONFIG_DIR, else $XDG_CONFIG_HOME/tavix, else ~/.config/tavix. Read-only data
// (module definitions, conversion tables) lives in the data folder: $TAVIX_DATA_DIR, else the
// installed share/tavix beside the library, else the source tree's data/ of a build.
#pragma once

#include <string>

namespace platform {

std::string configDir();
std::string dataDir();
// $TAVIX_SETTINGS_FILE when set and not empty (a host's --settings option), else
// configDir() + "/TavixPlus.ini".
std::string settingsFilePath();
// Creates a folder and its parents; true when it exists afterwards.
bool makeDirs(const std::string& path);
std::string joinPath(const std::string& dir, const std::string& name);

}  // namespace platform
