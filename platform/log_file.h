// Appending records to a plain-text log file, each stamped with the local wall-clock time. A
// record is one line; the file and its folder are created when missing.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

// Local date and time, "2024-05-01T12:34:56".
std::string localTimestamp();
// Appends `line` and a line feed; the folder of `path` is created when missing.
Error appendLine(const std::string& path, std::string_view line);

}  // namespace platform
