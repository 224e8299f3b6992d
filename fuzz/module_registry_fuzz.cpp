// BEXA.INI and the module registry: any text as the module definitions file, loaded on its own
// and then by a bus control that scans the simulated unit, adds modules by hand and asks about
// their commands, errors and names. Every count must stay within what was read, every number
// within its table, and every call must end with a result code.
//
//   input   the definitions file, a NUL byte, then repeated: op byte, two argument bytes and
//           whatever more the op takes
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "automation/site.h"
#include "automation/typed_call.h"
#include "buslink/bexa_control.h"
#include "buslink/module_definitions.h"
#include "buslink/serial_link.h"
#include "buslink/thread_state.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_dir.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/port_directory.h"
#include "platform/prompts.h"
#include "sim/simulated_unit.h"

namespace {

struct World {
  World() { ports.routeToLoopback(1, unit); }
  platform::VirtualClock clock;
  platform::PollLoop loop{clock};
  platform::PortDirectory ports;
  platform::HeadlessPrompts prompts;
  automation::BasicSite site{loop, ports, prompts};
  sim::SimulatedUnit unit{clock};
};

World& world() {
  static World* w = new World;
  return *w;
}

const std::string& path() {
  static const std::string p = [] {
    std::string dir = fuzz::scratchDir();
    return dir + "/tavix-fuzz-bexa-" + std::to_string(::getpid()) + ".ini";
  }();
  return p;
}

struct RemoveAtExit {
  ~RemoveAtExit() { std::remove(path().c_str()); }
} removeAtExit;

[[noreturn]] void fail(const char* what, int index) {
  std::fprintf(stderr, "%s (definition %d)\n", what, index);
  std::abort();
}

// What the definitions table promises its readers.
void checkTable(const bexa::ModuleDefinitions& t) {
  if (t.definitionCount < 0 || t.definitionCount > bexa::kMaxDefinitions)
    fail("definition count out of range", t.definitionCount);
  for (int i = 1; i <= bexa::kMaxDefinitions; ++i) {
    const bexa::ModuleDefinition& d = t.at(i);
    if (d.commandCount > bexa::kMaxCommands || d.commands.size() < d.commandCount)
      fail("a command count beyond the commands read", i);
    if (d.errorCount > bexa::kMaxErrors || d.errors.size() < d.errorCount)
      fail("an error count beyond the errors read", i);
    for (const std::string& n : d.name)
      if (n.size() > bexa::kMaxTextLength) fail("a name longer than its limit", i);
  }
  for (int ident = 0; ident < 256; ++ident) {
    const int found = bexa::FindDefinitionByIdent(t, static_cast<uint8_t>(ident));
    if (found < 0 || found > bexa::kMaxDefinitions) fail("ident lookup out of range", found);
    if (found > 0 && (!t.at(found).enabled || t.at(found).ident != ident))
      fail("ident lookup found another module", found);
  }
  int after = 0;
  for (int steps = 0; steps <= bexa::kMaxDefinitions; ++steps) {
    const int next = bexa::FindNextDynamicDefinition(t, after);
    if (next == 0) return;
    if (next <= after || next > bexa::kMaxDefinitions) fail("dynamic walk goes backwards", next);
    (void)bexa::nameIn(t.at(next).name, steps - 1);
    after = next;
  }
  fail("dynamic walk does not end", after);
}

void runOp(bexa::BexaControl& c, fuzz::FuzzInput& in) {
  const unsigned op = in.pick(12);
  const uint8_t a = in.byte(), b = in.byte();
  uint8_t r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0, r7 = 0;
  bool flag = false;
  std::string text;
  switch (op) {
    case 0:
      automation::callAs<uint8_t>(c, bexa::kDispModBuildList);
      break;
    case 1: {
      const bool dynamic = in.flag(), specific = in.flag();
      automation::callAs<uint8_t>(c, bexa::kDispModAddModule, a, b, dynamic, specific, in.byte());
      break;
    }
    case 2:
      automation::callAs<uint8_t>(c, bexa::kDispModClearList);
      break;
    case 3:
      automation::callAs<uint8_t>(c, bexa::kDispModGetInfo, a, flag, r1, r2, r3, r4, r5, r6, r7);
      break;
    case 4:
      automation::callAs<uint8_t>(c, bexa::kDispModGetCommandInfo, a, b, r1, text, r2, r3);
      if (text.size() > bexa::kMaxTextLength) fail("a command name longer than its limit", a);
      break;
    case 5: {
      const bool wait = in.flag();
      uint8_t p[4];
      for (uint8_t& x : p) x = in.byte();
      automation::callAs<uint8_t>(c, bexa::kDispModSendCommand, a, b, wait, p[0], p[1], p[2], p[3],
                                  r1, r2, r3, r4);
      break;
    }
    case 6:
      automation::callAs<uint8_t>(c, bexa::kDispModGetModuleNum, a, b, r1);
      break;
    case 7:
      automation::callAs<std::string>(c, bexa::kDispModGetModuleName, a);
      automation::callAs<std::string>(c, bexa::kDispModTranslateError, a, b);
      break;
    case 8:
      automation::callAs<uint8_t>(c, bexa::kDispCCSetLanguage, a);
      break;
    case 9:
      automation::callAs<uint8_t>(c, bexa::kDispModGetStatus, a, r1, r2, r3);
      automation::callAs<bool>(c, bexa::kDispModIsBusy, a);
      automation::callAs<bool>(c, bexa::kDispModIsInitialised, a);
      break;
    case 10:
      automation::callAs<uint8_t>(c, bexa::kDispModGetChecksum, a, r1);
      break;
    default:
      automation::callAs<uint8_t>(c, bexa::kDispModGetModuleCount);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view file = input.substr(0, nul);
  const std::string_view ops =
      nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  {
    std::ofstream f(path(), std::ios::binary | std::ios::trunc);
    f << file;
  }

  // The file on its own, into a fresh table and into one that holds an earlier load.
  static bexa::ModuleDefinitions* kept = new bexa::ModuleDefinitions;
  bexa::ModuleDefinitions fresh;
  bexa::LoadModuleDefinitions(fresh, path());
  checkTable(fresh);
  bexa::LoadModuleDefinitions(*kept, path());
  checkTable(*kept);
  if (ops.empty()) return 0;

  World& w = world();
  w.prompts.shown.clear();
  automation::ControlPtr control(new bexa::BexaControl(w.site));
  control->initialize();
  control->initProperties();
  auto& bexa = static_cast<bexa::BexaControl&>(*control);
  bexa::threadState().settingsPath = path();
  bexa::threadState().registry = bexa::ModuleRegistry{};
  bexa.setCommPort(1);
  fuzz::FuzzInput in(reinterpret_cast<const uint8_t*>(ops.data()), ops.size());
  if (automation::callAs<uint8_t>(bexa, bexa::kDispCommsOpen).value != 0)
    fail("the loopback port does not open", 0);
  for (int n = 0; n < 16 && !in.empty(); ++n) runOp(bexa, in);
  checkTable(bexa::threadState().registry.definitions);
  if (bexa::threadState().registry.moduleCount > bexa::kMaxModules)
    fail("more modules than the list holds", bexa::threadState().registry.moduleCount);
  automation::callAs<uint8_t>(bexa, bexa::kDispCommsClose);
  control.reset();
  bexa::CommsClose();
  w.loop.pumpUntil(w.clock.nowUs() + 1'000'000);
  return 0;
}
