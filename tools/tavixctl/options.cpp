#include "tools/tavixctl/options.h"

#include <charconv>
#include <string_view>

namespace tavixctl {
namespace {

enum class Opt { Help, List, Simulate, Device, Port, Settings, Control, Trace, Script, SimLog };

struct OptionRow {
  std::string_view name;
  Opt opt;
  bool takesValue;
};

constexpr OptionRow kOptions[] = {
    {"--help", Opt::Help, false},         {"--list", Opt::List, false},
    {"--simulate", Opt::Simulate, false}, {"--device", Opt::Device, true},
    {"--port", Opt::Port, true},          {"--settings", Opt::Settings, true},
    {"--control", Opt::Control, true},    {"--trace", Opt::Trace, true},
    {"--script", Opt::Script, true},      {"--sim-log", Opt::SimLog, true},
};

const OptionRow* findOption(std::string_view name) {
  for (const auto& row : kOptions)
    if (row.name == name) return &row;
  return nullptr;
}

// A port number as the controls take it: a positive 16-bit integer.
std::optional<int> parsePort(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
    return std::nullopt;
  return value;
}

// Stores one option's value; returns an error text or "".
std::string apply(Options& o, Opt opt, const std::string& value) {
  switch (opt) {
    case Opt::Help:
      o.help = true;
      break;
    case Opt::List:
      o.list = true;
      break;
    case Opt::Simulate:
      o.simulate = true;
      break;
    case Opt::Device:
      // An empty path would fall back to the port's default device: the user asked for none.
      if (value.empty()) return "--device needs a device path, not an empty one";
      o.device = value;
      break;
    case Opt::Port:
      o.port = parsePort(value);
      if (!o.port) return "--port needs a port number from 1 to 32767, not \"" + value + "\"";
      break;
    case Opt::Settings:
      o.settingsFile = value;
      break;
    case Opt::Control:
      o.control = value;
      break;
    case Opt::Trace:
      o.trace = value;
      break;
    case Opt::Script:
      o.script = value;
      break;
    case Opt::SimLog:
      o.simLog = value;
      break;
  }
  return {};
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  Options& o = result.options;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.calls.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    if (auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const OptionRow* row = findOption(name);
    if (!row) {
      result.error = "unknown option " + arg;
      return result;
    }
    std::string value;
    if (row->takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        result.error = std::string(row->name) + " needs a value";
        return result;
      }
    } else if (inlineValue) {
      result.error = std::string(row->name) + " takes no value";
      return result;
    }
    result.error = apply(o, row->opt, value);
    if (!result.error.empty()) return result;
  }
  if (!o.simLog.empty() && !o.simulate) {
    result.error = "--sim-log needs --simulate";
  }
  return result;
}

std::string usageText() {
  return R"(usage: tavixctl [options] [CALL ...]

Hosts a control and calls its members by name, one CALL per argument:
  BusWriteByte 16 85        a method with its arguments, separated by spaces
  SetCalPassword "a b"      a text with spaces, in double quotes
  BusReadByte 16            in/out arguments and optional arguments may be left out
  CommPort                  reads a property
  CommPort=3                writes a property
Booleans are True or False; member names match without regard to case.

options:
  --control NAME    bexa, driver or dmm (or a ProgID); default )" +
         std::string(kDefaultControl) + R"(
  --simulate        connect every port to a simulated unit in this process
  --sim-log FILE    with --simulate: write every frame the simulated unit receives
  --device PATH     connect the control's port to the serial device PATH
  --port N          set the control's CommPort to N (and the port --device connects)
  --settings FILE   use FILE as the settings file
  --trace LEVEL     set the control's trace level (bexa: SetDebugLevel 0..4; driver: the
                    debug mask 0..255 for this run, 1 method calls, 129 the same without
                    message boxes)
  --script FILE|-   read more CALLs from FILE (or standard input), one a line;
                    blank lines and lines starting with # are skipped; every call
                    is checked before any runs; a line may hold up to 64 KiB
  --list            print the members and events of the control and exit
  --help            print this text and exit

exit status: 0 every call ran, 1 a call raised an automation error,
             2 bad command line or CALL (nothing was run), 128 + N ended by signal N
             (SIGINT, SIGTERM, SIGHUP, SIGQUIT), 141 standard output went away
)";
}

}  // namespace tavixctl
