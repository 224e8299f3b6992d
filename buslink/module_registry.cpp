#include "buslink/module_registry.h"

#include <algorithm>
#include <exception>

#include "buslink/bus_commands.h"
#include "buslink/debug_trace.h"
#include "buslink/module_commands.h"
#include "buslink/result_codes.h"
#include "buslink/serial_link.h"
#include "buslink/thread_state.h"

namespace bexa {
namespace {

// Bases 248..255 would overlap the common register block.
constexpr int kHighestBase = 240;
constexpr int kBaseStep = 8;

ModuleRegistry& registry() {
  return threadState().registry;
}
int language() {
  return threadState().languageIndex;
}

const char* trueFalse(bool b) {
  return b ? "True" : "False";
}

// A level-2 line; `modNum` names the module it is about (0 for none).
void traceMethod(uint8_t modNum, const std::string& line) {
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, modNum, line);
}

uint8_t failWith(const char* method, uint8_t code) {
  if (code != 0) traceError(method, code);
  return code;
}

// The registry's own failures (anything it does not check for) become 23, never an exception
// leaving the control.
template <class Body>
uint8_t guarded(const char* method, Body&& body) {
  try {
    return body();
  } catch (const std::exception&) {
  }
  try {
    traceError(method, kInternalError);
  } catch (const std::exception&) {
  }
  return kInternalError;
}

bool listed(int modNum) {
  return modNum >= 1 && modNum <= registry().moduleCount;
}
const ModuleListEntry& entryOf(int modNum) {
  return registry().list[static_cast<size_t>(modNum - 1)];
}
const ModuleDefinition& definitionOf(int modNum) {
  return registry().definitions.at(entryOf(modNum).defIndex);
}
bool listedCommand(int modNum, int cmdNum) {
  if (!listed(modNum)) return false;
  const ModuleDefinition& def = definitionOf(modNum);
  return cmdNum >= 1 && cmdNum <= def.commandCount &&
         static_cast<size_t>(cmdNum) <= def.commands.size();
}

bool baseInUse(int base, const ModuleListEntry* except = nullptr) {
  const ModuleRegistry& r = registry();
  for (int n = 0; n < r.moduleCount; ++n) {
    const ModuleListEntry& e = r.list[static_cast<size_t>(n)];
    if (&e != except && e.baseAddr == base) return true;
  }
  return false;
}

// Looks for a module at every base in turn and lists what answers; places dynamic modules at
// free bases within the range on the way. Returns the code that ended the scan early, or 0.
uint8_t scanBus(Site& site) {
  ModuleRegistry& r = registry();
  const ModuleDefinitions& defs = r.definitions;
  // The (definition, instance) pair that the next free base within the range is offered to.
  int d = FindNextDynamicDefinition(defs, 0);
  int n = d ? defs.at(d).minInstance : 0;
  for (int a = 0; a <= kHighestBase; a += kBaseStep) {
    const auto base = static_cast<uint8_t>(a);
    bool present = false;
    if (uint8_t rc = HLCheckPresence(site, base, present)) return rc;
    if (!present && a >= defs.addressMin && a <= defs.addressMax) {
      while (d != 0 && !present) {
        const uint8_t ident = defs.at(d).ident;
        const int maxInstance = defs.at(d).maxInstance;
        while (n <= maxInstance && !present) {
          // An instance above 7 cannot be packed: nothing is sent for it.
          CCSetBaseAddress(site, ident, static_cast<uint8_t>(n), base);
          if (uint8_t rc = HLCheckPresence(site, base, present)) return rc;
          ++n;
        }
        if (n > maxInstance) {
          d = FindNextDynamicDefinition(defs, d);
          n = d ? defs.at(d).minInstance : 0;
        }
      }
    }
    if (!present) continue;

    uint8_t ident = 0, major = 0, minor = 0, rev = 0;
    uint8_t rc = HLRequestIdent(site, base, ident, major, minor, rev);
    const int x = FindDefinitionByIdent(defs, ident);
    // A module of no known type ends the scan: what lies above it is not looked for.
    if (x == 0 || rc != 0) return rc;
    uint8_t instance = defs.at(x).minInstance;
    if (defs.at(x).maxInstance > defs.at(x).minInstance) {
      if (uint8_t rci = HLRequestInstance(site, base, instance)) return rci;
    }
    if (r.moduleCount >= kMaxModules) return kInternalError;
    r.list[static_cast<size_t>(r.moduleCount++)] = {x, instance, major, minor, rev, base};
  }
  return 0;
}

uint8_t addDynamicModule(Site& site, int x, uint8_t ident, uint8_t instance, bool specificAddr,
                         uint8_t addr) {
  ModuleRegistry& r = registry();
  ModuleListEntry* existing = nullptr;
  for (int k = 0; k < r.moduleCount && !existing; ++k) {
    ModuleListEntry& e = r.list[static_cast<size_t>(k)];
    if (e.defIndex == x && e.instance == instance) existing = &e;
  }
  int base = addr;
  if (specificAddr) {
    // Two modules at one base would answer together; moving a listed one there is refused too.
    if (base > kHighestBase || baseInUse(base, existing)) return kInvalidParameter;
  } else if (existing) {
    base = existing->baseAddr;
  } else {
    const ModuleDefinitions& defs = r.definitions;
    const int first = (defs.addressMin + kBaseStep - 1) / kBaseStep * kBaseStep;
    const int last = std::min<int>(defs.addressMax, kHighestBase);
    base = -1;
    for (int a = first; a <= last && base < 0; a += kBaseStep)
      if (!baseInUse(a)) base = a;
    if (base < 0) return kInvalidParameter;
  }
  // A full list refuses a new module before anything is sent.
  if (!existing && r.moduleCount >= kMaxModules) return kInvalidParameter;

  const auto b = static_cast<uint8_t>(base);
  CCSetBaseAddress(site, ident, instance, b);
  bool present = false;
  if (uint8_t rc = HLCheckPresence(site, b, present)) return rc;
  if (!present) return kInvalidParameter;
  uint8_t reported = 0, major = 0, minor = 0, rev = 0;
  if (HLRequestIdent(site, b, reported, major, minor, rev) != 0) major = minor = rev = 0;

  // The list may have changed while the bus was busy (an event handler): look again.
  existing = nullptr;
  for (int k = 0; k < r.moduleCount && !existing; ++k) {
    ModuleListEntry& e = r.list[static_cast<size_t>(k)];
    if (e.defIndex == x && e.instance == instance) existing = &e;
  }
  if (!existing) {
    if (r.moduleCount >= kMaxModules) return kInvalidParameter;
    existing = &r.list[static_cast<size_t>(r.moduleCount++)];
  }
  *existing = {x, instance, major, minor, rev, b};
  return 0;
}

uint8_t addFixedModule(int x, uint8_t instance, uint8_t addr) {
  ModuleRegistry& r = registry();
  if (addr > kHighestBase) return kInvalidParameter;
  ModuleListEntry* existing = nullptr;
  for (int k = 0; k < r.moduleCount; ++k) {
    ModuleListEntry& e = r.list[static_cast<size_t>(k)];
    if (e.baseAddr != addr) continue;
    if (e.defIndex != x) return kInvalidParameter;
    existing = &e;
    break;
  }
  if (!existing) {
    if (r.moduleCount >= kMaxModules) return kInvalidParameter;
    existing = &r.list[static_cast<size_t>(r.moduleCount++)];
  }
  *existing = {x, instance, 0, 0, 0, addr};
  return 0;
}

// Reads the status register of a listed module: the read's code, or 40 for a number that names
// no module.
uint8_t readStatus(Site& site, uint8_t modNum, uint8_t& status) {
  if (!listed(modNum)) return kInvalidParameter;
  const uint8_t base = entryOf(modNum).baseAddr;
  return BusReadByte(site, static_cast<uint8_t>(base + kRegStatus), status);
}

// ModIsBusy with the code of its status read.
bool isBusy(Site& site, uint8_t modNum, uint8_t& readResult) {
  traceMethod(modNum, ">ModIsBusy");
  bool busy = true;
  uint8_t status = 0;
  readResult = readStatus(site, modNum, status);
  if (readResult == 0) busy = (status & kStatusBusy) != 0;
  traceMethod(0, std::string("<ModIsBusy: Busy=") + trueFalse(busy));
  return busy;
}

// Polls the module until it is no longer busy, pumping the host's messages between polls, for
// at most kCommandWaitLimitMs: a module that hangs or a link that broke must not hold the
// host for ever.
uint8_t waitWhileBusy(Site& site, uint8_t modNum) {
  platform::Clock& clock = site.clock();
  const int64_t deadlineUs = clock.nowUs() + int64_t{kCommandWaitLimitMs} * 1000;
  site.loop().pumpOnce();
  for (;;) {
    uint8_t readResult = 0;
    if (!isBusy(site, modNum, readResult)) return 0;
    // The module left the list while we waited (an event handler cleared it).
    if (readResult == kInvalidParameter) return kInvalidParameter;
    if (clock.nowUs() >= deadlineUs) return readResult != 0 ? readResult : kReplyTimeout;
    PauseMs(site, kBusyPollMs);
  }
}

}  // namespace

uint8_t ModBuildList(Site& site) {
  return guarded("ModBuildList", [&] {
    traceMethod(0, ">ModBuildList ()");
    registry().moduleCount = 0;
    CCClearBaseAddresses(site);
    // A plain sleep: the modules let go of their addresses before anything is looked for.
    site.clock().sleepMs(kClearAddressesSettleMs);
    LoadModuleDefinitions(registry().definitions, threadState().settingsPath);
    return failWith("ModBuildList", scanBus(site));
  });
}

uint8_t ModAddModule(Site& site, uint8_t ident, uint8_t instance, bool dynamic, bool specificAddr,
                     uint8_t addr) {
  return guarded("ModAddModule", [&] {
    traceMethod(0, ">ModAddModule (" + std::to_string(ident) + "," + std::to_string(instance) +
                       "," + trueFalse(dynamic) + "," + trueFalse(specificAddr) + "," +
                       std::to_string(addr) + ")");
    const auto base = static_cast<uint8_t>(addr & ~(kBaseStep - 1));
    const int x = FindDefinitionByIdent(registry().definitions, ident);
    uint8_t rc = kInvalidParameter;
    if (x != 0)
      rc = dynamic ? addDynamicModule(site, x, ident, instance, specificAddr, base)
                   : addFixedModule(x, instance, base);
    return failWith("ModAddModule", rc);
  });
}

uint8_t ModClearList() {
  guarded("ModClearList", [] {
    traceMethod(0, ">ModClearList()");
    registry().moduleCount = 0;
    LoadModuleDefinitions(registry().definitions, threadState().settingsPath);
    return uint8_t{0};
  });
  return 0;
}

uint8_t ModGetModuleCount() {
  const auto count = static_cast<uint8_t>(registry().moduleCount);
  traceMethod(0, ">ModGetModuleCount()");
  traceMethod(0, "<ModGetModuleCount: Count=" + std::to_string(count));
  return count;
}

uint8_t ModGetModuleNum(uint8_t ident, uint8_t instance, uint8_t& modNum) {
  const ModuleRegistry& r = registry();
  for (int n = 1; n <= r.moduleCount; ++n) {
    if (definitionOf(n).ident == ident && entryOf(n).instance == instance) {
      modNum = static_cast<uint8_t>(n);
      return 0;
    }
  }
  return kInvalidParameter;
}

uint8_t ModGetInfo(uint8_t modNum, bool& dynamicAddr, uint8_t& instance, uint8_t& baseAddr,
                   uint8_t& ident, uint8_t& major, uint8_t& minor, uint8_t& rev,
                   uint8_t& commandCnt) {
  return guarded("ModGetInfo", [&] {
    traceMethod(0, ">ModGetInfo (Mod Num=" + std::to_string(modNum) + ")");
    if (!listed(modNum)) return failWith("ModGetInfo", kInvalidParameter);
    const ModuleListEntry& e = entryOf(modNum);
    const ModuleDefinition& def = definitionOf(modNum);
    dynamicAddr = def.dynamic;
    instance = e.instance;
    baseAddr = e.baseAddr;
    ident = def.ident;
    major = e.major;
    minor = e.minor;
    rev = e.rev;
    commandCnt = def.commandCount;
    return uint8_t{0};
  });
}

uint8_t ModGetCommandInfo(uint8_t modNum, uint8_t cmdNum, uint8_t& code, std::string& sName,
                          uint8_t& paramCnt, uint8_t& returnCnt) {
  return guarded("ModGetCommandInfo", [&] {
    traceMethod(modNum, ">ModGetCommandInfo (Cmd Num=" + std::to_string(cmdNum) + ")");
    if (!listedCommand(modNum, cmdNum)) return failWith("ModGetCommandInfo", kInvalidParameter);
    const CommandDefinition& cmd = definitionOf(modNum).commands[cmdNum - 1u];
    code = cmd.code;
    sName = nameIn(cmd.name, language());
    paramCnt = cmd.params;
    returnCnt = cmd.returns;
    return uint8_t{0};
  });
}

uint8_t ModGetStatus(Site& site, uint8_t modNum, uint8_t& status, uint8_t& errCode,
                     uint8_t& presence) {
  return guarded("ModGetStatus", [&] {
    traceMethod(modNum, ">ModGetStatus");
    if (!listed(modNum)) return failWith("ModGetStatus", kInvalidParameter);
    const uint8_t base = entryOf(modNum).baseAddr;
    uint8_t rc = BusReadByte(site, static_cast<uint8_t>(base + kRegStatus), status);
    if (rc == 0) rc = BusReadByte(site, static_cast<uint8_t>(base + kRegError), errCode);
    if (rc == 0) rc = BusReadByte(site, static_cast<uint8_t>(base + kRegPresence), presence);
    return failWith("ModGetStatus", rc);
  });
}

uint8_t ModGetChecksum(Site& site, uint8_t modNum, uint8_t& checksum) {
  return guarded("ModGetChecksum", [&] {
    traceMethod(modNum, ">ModGetChecksum");
    if (!listed(modNum)) return failWith("ModGetChecksum", kInvalidParameter);
    const uint8_t base = entryOf(modNum).baseAddr;
    return failWith("ModGetChecksum",
                    BusReadByte(site, static_cast<uint8_t>(base + kRegChecksum), checksum));
  });
}

bool ModIsBusy(Site& site, uint8_t modNum) {
  try {
    uint8_t readResult = 0;
    return isBusy(site, modNum, readResult);
  } catch (const std::exception&) {
    return true;
  }
}

bool ModIsInitialised(Site& site, uint8_t modNum) {
  try {
    traceMethod(modNum, ">ModIsInitialised");
    bool initialised = false;
    uint8_t status = 0;
    if (readStatus(site, modNum, status) == 0) initialised = (status & kStatusNotInitialised) == 0;
    traceMethod(0, std::string("<ModIsInitialised: Initialised=") + trueFalse(initialised));
    return initialised;
  } catch (const std::exception&) {
    return true;
  }
}

uint8_t ModSendCommand(Site& site, uint8_t modNum, uint8_t cmdNum, bool wait, uint8_t param1,
                       uint8_t param2, uint8_t param3, uint8_t param4, uint8_t& ret1, uint8_t& ret2,
                       uint8_t& ret3, uint8_t& ret4) {
  return guarded("ModSendCommand", [&] {
    traceMethod(modNum, ">ModSendCommand (CmdNum=" + std::to_string(cmdNum) +
                            ", Wait=" + trueFalse(wait) + ", P1=" + std::to_string(param1) +
                            ", P2=" + std::to_string(param2) + ", P3=" + std::to_string(param3) +
                            ", P4=" + std::to_string(param4) + ")");
    if (!listedCommand(modNum, cmdNum)) return failWith("ModSendCommand", kInvalidParameter);
    // Copied: the trace below runs the host's handlers, which may reload the definitions.
    const CommandDefinition cmd = definitionOf(modNum).commands[cmdNum - 1u];
    const uint8_t base = entryOf(modNum).baseAddr;
    traceMethod(0, "  //Cmd=" + nameIn(cmd.name, language()) +
                       "(Params=" + std::to_string(cmd.params) +
                       ", Returns=" + std::to_string(cmd.returns) + ")");
    uint8_t rc = HLSendCommand(site, base, cmd.code, cmd.params, param1, param2, param3, param4);
    // The return bytes are there as soon as the command is written.
    uint8_t* const rets[4] = {&ret1, &ret2, &ret3, &ret4};
    for (int k = 0; k < std::min<int>(cmd.returns, 4) && rc == 0; ++k)
      rc = BusReadByte(site, static_cast<uint8_t>(base + kRegResult1 + k), *rets[k]);
    if (rc == 0 && wait) rc = waitWhileBusy(site, modNum);
    return failWith("ModSendCommand", rc);
  });
}

}  // namespace bexa
