#include "tools/tavixctl/host.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "automation/factory.h"
#include "platform/signal_watch.h"
#include "tools/tavixctl/call_session.h"
#include "tools/tavixctl/event_printer.h"
#include "tools/tavixctl/output_watch.h"
#include "tools/tavixctl/script_reader.h"

namespace tavixctl {
namespace {

int usageError(Console console, const std::string& problem) {
  console.err << "tavixctl: " << problem << "\n\n" << usageText();
  return kExitUsage;
}

int hostError(Console console, const std::string& problem) {
  console.err << "tavixctl: " << problem << '\n';
  return kExitUsage;
}

// A trace mask as a control reads it from its settings: a whole number from 0 to 255.
std::optional<int> parseMask(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
    return std::nullopt;
  return value;
}

// An environment variable set for as long as this object lives, then restored.
class ScopedVariable {
 public:
  ScopedVariable() = default;
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (name_.empty()) return;
    if (previous_)
      setenv(name_.c_str(), previous_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  void set(std::string_view name, const std::string& value) {
    name_ = name;
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
  }

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// The calls of the command line and the script, and the setup the options ask for.
bool planSession(const Options& o, const ControlEntry& control, Console console,
                 SessionPlan* plan) {
  plan->list = o.list;
  plan->calls = o.calls;
  if (o.script) {
    std::string why;
    if (!readScript(*o.script, console.in, &plan->calls, &why)) {
      usageError(console, why);
      return false;
    }
  }
  if (o.trace) {
    if (!control.traceVariable.empty()) {
      if (!parseMask(*o.trace)) {
        usageError(console, "--trace for " + std::string(control.name) +
                                " needs a mask from 0 to 255, not \"" + *o.trace + "\"");
        return false;
      }
    } else if (control.traceMember.empty()) {
      console.err << "tavixctl: warning: " << control.name
                  << " has no trace level to set; --trace ignored\n";
    } else {
      plan->setup.emplace_back("--trace", std::string(control.traceMember) + " " + *o.trace);
    }
  }
  if (o.port) plan->setup.emplace_back("--port", "CommPort=" + std::to_string(*o.port));
  return true;
}

}  // namespace

int runHost(const Options& o, Console console, std::unique_ptr<HostEnvironment>* keep) {
  // First of all, so that every settings lookup from here on finds the file.
  if (!o.settingsFile.empty()) setenv("TAVIX_SETTINGS_FILE", o.settingsFile.c_str(), 1);

  ControlEntry entry;
  if (!findControl(o.control, &entry))
    return usageError(console, "unknown control " + o.control + " (bexa, driver or dmm)");
  SessionPlan plan;
  if (!planSession(o, entry, console, &plan)) return kExitUsage;

  std::string why;
  std::unique_ptr<HostEnvironment> env = makeEnvironment(o, entry, console.out, &why);
  if (!env) return hostError(console, why);
  platform::SignalWatch signals(env->loop);
  OutputWatch output(env->loop, console.out, console.outFd);
  const auto stopRequested = [&signals, &output] { return signals.caught() != 0 || output.lost(); };
  env->prompts.hostStop = stopRequested;

  // A control that reads its trace when it starts finds it in its variable, for this run only.
  ScopedVariable trace;
  if (o.trace && !entry.traceVariable.empty()) trace.set(entry.traceVariable, *o.trace);

  automation::Error err;
  automation::ControlPtr control =
      automation::Factory::create(entry.progId, env->site, nullptr, &err);
  if (!control) {
    console.err << "tavixctl: cannot create " << entry.progId << ": Error " << err.number << " ("
                << err.description << ")\n";
    if (keep) *keep = std::move(env);
    return kExitCallFailed;
  }
  printEvents(*control, console.out);
  int status = runSession(*control, plan, env->loop, stopRequested, console);
  // Terminate runs here, before the site, the ports and the simulated unit go.
  control.reset();
  env->prompts.hostStop = nullptr;
  if (keep) *keep = std::move(env);
  if (signals.caught()) return platform::SignalWatch::exitStatus(signals.caught());
  if (output.lost()) {
    console.err << "tavixctl: standard output went away: stopped, and the control has ended\n";
    return platform::SignalWatch::exitStatus(SIGPIPE);
  }
  return status;
}

int runTavixctl(const std::vector<std::string>& args, Console console,
                std::unique_ptr<HostEnvironment>* keep) {
  ParsedOptions parsed = parseOptions(args);
  if (!parsed.error.empty()) return usageError(console, parsed.error);
  if (parsed.options.help) {
    console.out << usageText();
    return kExitOk;
  }
  return runHost(parsed.options, console, keep);
}

}  // namespace tavixctl
