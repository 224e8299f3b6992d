// The command line of tavixctl:
//   tavixctl [--simulate] [--device PATH | --port N] [--settings FILE] [--control NAME]
//            [--trace LEVEL] [--script FILE|-] [--sim-log FILE] [--list] [--help] [CALL ...]
// Options may also be written --name=value; "--" ends the options. Every other argument is a
// CALL.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tavixctl/controls.h"

namespace tavixctl {

struct Options {
  bool help = false;
  bool list = false;
  bool simulate = false;
  std::string device;
  std::optional<int> port;
  std::string settingsFile;
  std::string control{kDefaultControl};
  std::optional<std::string> trace;
  std::optional<std::string> script;  // "-" reads standard input
  std::string simLog;
  std::vector<std::string> calls;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is good
};

// Parses the arguments that follow the program name.
ParsedOptions parseOptions(const std::vector<std::string>& args);

std::string usageText();

}  // namespace tavixctl
