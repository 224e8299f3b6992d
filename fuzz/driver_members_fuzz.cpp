// Every member of the driver control, called late-bound as a host calls it, on the whole
// simulated unit on virtual time: the input picks the members and their arguments (codes,
// doubles from ordinary values to ±1e300, NaN, ±inf, denormals and -0, texts, dates). After each
// input TerminalsAllOff must leave the unit with nothing on its terminals: no terminal relay
// connected, the source at zero, high voltage and both current amplifiers off.
//
//   input   a byte n: Stop Output is pressed at the n-th (n mod 16) bar move of every ramp
//           window, 0 for never; then repeated: member byte (an index into the control's member
//           table), for a property a byte choosing read or write, then one value per parameter:
//           bytes for codes, a selector byte for doubles (fuzz_input.h), a length byte and bytes
//           for texts
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "automation/site.h"
#include "automation/typed_call.h"
#include "driver/bexa_channel.h"
#include "driver/driver_state.h"
#include "driver/kvtavixplus.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_dir.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/port_directory.h"
#include "platform/prompts.h"
#include "sim/simulated_unit.h"

namespace {

using automation::InvokeKind;
using automation::MemberInfo;
using automation::MemberKind;
using automation::Variant;
using automation::VarType;

constexpr const char* kAllOff =
    "terminals=open source=0 high-voltage=off current=off high-current=off resistance=off cl=off "
    "time-marker=off";

// A folder of its own for the settings file and whatever the driver writes beside it.
std::string makeFolder() {
  std::string dir = fuzz::scratchDir();
  std::string tmpl = dir + "/tavix-fuzz-driver-XXXXXX";
  const char* made = ::mkdtemp(tmpl.data());
  return made ? std::string(made) : dir;
}

struct World {
  World() {
    setenv("TAVIX_CONFIG_DIR", folder.c_str(), 1);
    setenv("TAVIX_SETTINGS_FILE", (folder + "/TavixPlus.ini").c_str(), 1);
    unsetenv("TAVIX_DEBUG_MASK");
    // The debug message box stays silent; the traces are built all the same.
    std::ofstream(folder + "/TavixPlus.ini") << "[Unit]\nDebug=128\n";
    // Each frame takes its time on the wire, as on a unit: a board busy for a while is then
    // seen ready again instead of the virtual clock standing still.
    unit.controller().setWireTiming(true);
    ports.routeAllToLoopback(&unit);
    driver::setEchoRandomSource([] { return 0.5; });
    control.reset(new driver::KVTavixPlus(site));
    control->initialize();
    control->initProperties();
    auto& d = this->driver();
    savedPort = d.CommPort();
    savedSettings = d.CommPortSettings();
    // Without a running unit every input would only test the refusals: that is a broken
    // harness, not a finding.
    const uint8_t connected = automation::callAs<uint8_t>(d, driver::kDispConnect).value;
    const uint8_t started =
        connected == 0 ? automation::callAs<uint8_t>(d, driver::kDispStartupUnit, true).value
                       : connected;
    if (started != 0) {
      std::fprintf(stderr, "the driver does not start the simulated unit (answer %d)\n", started);
      std::abort();
    }
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  driver::KVTavixPlus& driver() { return static_cast<driver::KVTavixPlus&>(*control); }

  std::string folder = makeFolder();
  platform::VirtualClock clock;
  platform::PollLoop loop{clock};
  platform::PortDirectory ports;
  platform::HeadlessPrompts prompts;
  automation::BasicSite site{loop, ports, prompts};
  sim::SimulatedUnit unit{clock};
  automation::ControlPtr control;
  int16_t savedPort = 1;
  std::string savedSettings;
};

World& world() {
  static World* w = new World;
  return *w;
}

Variant valueOf(VarType type, fuzz::FuzzInput& in) {
  switch (type) {
    case VarType::Bool:
      return Variant::boolean(in.flag());
    case VarType::Byte:
      return Variant(in.byte());
    case VarType::I2:
      return Variant(static_cast<int16_t>(in.u16()));
    case VarType::I4:
      return Variant(in.i32());
    case VarType::R8:
      return Variant(in.real());
    case VarType::Str:
      return Variant(in.text());
    case VarType::Date:
      return Variant(automation::Date{in.real()});
    case VarType::Empty:
    case VarType::Any:
      break;
  }
  return Variant(in.real());
}

std::string describe(const MemberInfo& m, InvokeKind kind, const automation::Args& args) {
  std::string out = m.name + (kind == InvokeKind::PropertyPut ? "=" : "");
  for (const Variant& a : args) out += " " + a.text();
  return out;
}

// The unit as a host finds it: connected to port 1 at its usual settings, enabled, started.
void bringUp(World& w) {
  driver::KVTavixPlus& d = w.driver();
  if (d.CommPort() != w.savedPort) d.setCommPort(w.savedPort);
  if (d.CommPortSettings() != w.savedSettings) d.setCommPortSettings(w.savedSettings);
  if (!d.Enabled()) d.setEnabled(true);
  if (!d.Connected()) automation::callAs<uint8_t>(d, driver::kDispConnect);
  if (d.State() != driver::kUnitRunning)
    automation::callAs<uint8_t>(d, driver::kDispStartupUnit, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  fuzz::FuzzInput in(data, size);
  bringUp(w);
  w.prompts.shown.clear();
  w.prompts.rampWindows.clear();
  w.prompts.progressWindows.clear();

  // Stop Output pressed at the n-th bar move of a ramp window (0: never).
  const size_t stopAt = in.byte() % 16;
  w.prompts.pressStop = [stopAt](const platform::HeadlessPrompts::WindowRecord& r) {
    return stopAt != 0 && r.progress.size() == stopAt;
  };

  driver::KVTavixPlus& d = w.driver();
  const std::vector<MemberInfo>& members = d.typeInfo().members;
  std::vector<std::string> calls;
  for (int n = 0; n < 12 && !in.empty(); ++n) {
    const MemberInfo& m = members[in.pick(static_cast<unsigned>(members.size()))];
    InvokeKind kind = InvokeKind::Method;
    automation::Args args;
    if (m.kind == MemberKind::Property) {
      kind = m.canPut && in.flag() ? InvokeKind::PropertyPut : InvokeKind::PropertyGet;
      if (kind == InvokeKind::PropertyPut) args.push_back(valueOf(m.type, in));
    } else {
      for (const automation::ParamInfo& p : m.params) args.push_back(valueOf(p.type, in));
    }
    calls.push_back(describe(m, kind, args));
    Variant result;
    (void)d.invoke(m.id, kind, args, &result);
  }

  // Switching everything off needs the link and a running unit: an input that closed the link
  // has the host open it again, and one that left the unit stopped (a start-up without the
  // link stops it, and the terminal methods then answer 19) has it started again, whose
  // start-up switches every terminal off on its own.
  if (!d.Connected()) {
    d.setCommPort(w.savedPort);
    d.setCommPortSettings(w.savedSettings);
    d.setEnabled(true);
    automation::callAs<uint8_t>(d, driver::kDispConnect);
  }
  const uint8_t started =
      d.State() == driver::kUnitRunning
          ? 0
          : automation::callAs<uint8_t>(d, driver::kDispStartupUnit, true).value;
  const uint8_t off = automation::callAs<uint8_t>(d, driver::kDispTerminalsAllOff, false).value;
  const std::string summary = w.unit.settingSummary();
  if (summary != kAllOff) {
    std::fprintf(stderr,
                 "after TerminalsAllOff (answer %d, start-up %d) the unit still has: %s\ncalls:\n",
                 off, started, summary.c_str());
    for (const std::string& c : calls) std::fprintf(stderr, "  %s\n", c.c_str());
    std::abort();
  }
  return 0;
}
