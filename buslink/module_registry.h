// The module registry: the modules found on the bus (or added by hand), numbered from 1, and
// the methods that address them by number and their commands by number. Modules answer at a
// fixed base address, or take one that the registry gives them with the base-address common
// command from the dynamic addressing range of the definitions file.
//
//   scan (ModBuildList): forget dynamic addresses, sleep 100 ms, reload the file, then for each
//   base 0, 8, .., 240: presence at B+6; at a free base within the range offer the next
//   (dynamic definition, instance) pair its address; a module that answers reports its identity
//   (0xC0) and, for types with several instances, its instance (0xC1).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "automation/site.h"
#include "buslink/module_definitions.h"

namespace bexa {

inline constexpr int kMaxModules = 32;
// The longest ModSendCommand waits for a module to finish its command.
inline constexpr uint32_t kCommandWaitLimitMs = 10'000;
// Pause between two status polls of that wait.
inline constexpr uint32_t kBusyPollMs = 5;
// Time modules need to forget their base addresses before the scan.
inline constexpr uint32_t kClearAddressesSettleMs = 100;

struct ModuleListEntry {
  int defIndex = 0;
  uint8_t instance = 0;
  uint8_t major = 0, minor = 0, rev = 0;
  uint8_t baseAddr = 0;
};

struct ModuleRegistry {
  ModuleDefinitions definitions;
  std::array<ModuleListEntry, kMaxModules> list;  // module n at index n - 1
  int moduleCount = 0;
};

using Site = automation::Site;

uint8_t ModBuildList(Site& site);
uint8_t ModAddModule(Site& site, uint8_t ident, uint8_t instance, bool dynamic, bool specificAddr,
                     uint8_t addr);
uint8_t ModClearList();
uint8_t ModGetModuleCount();
uint8_t ModGetModuleNum(uint8_t ident, uint8_t instance, uint8_t& modNum);
uint8_t ModGetInfo(uint8_t modNum, bool& dynamicAddr, uint8_t& instance, uint8_t& baseAddr,
                   uint8_t& ident, uint8_t& major, uint8_t& minor, uint8_t& rev,
                   uint8_t& commandCnt);
uint8_t ModGetCommandInfo(uint8_t modNum, uint8_t cmdNum, uint8_t& code, std::string& sName,
                          uint8_t& paramCnt, uint8_t& returnCnt);
uint8_t ModGetStatus(Site& site, uint8_t modNum, uint8_t& status, uint8_t& errCode,
                     uint8_t& presence);
uint8_t ModGetChecksum(Site& site, uint8_t modNum, uint8_t& checksum);
bool ModIsBusy(Site& site, uint8_t modNum);
bool ModIsInitialised(Site& site, uint8_t modNum);
// With `wait`, returns once the module is no longer busy, or after kCommandWaitLimitMs with 21
// when it still is (or with the code of the status read that failed last).
uint8_t ModSendCommand(Site& site, uint8_t modNum, uint8_t cmdNum, bool wait, uint8_t param1,
                       uint8_t param2, uint8_t param3, uint8_t param4, uint8_t& ret1, uint8_t& ret2,
                       uint8_t& ret3, uint8_t& ret4);

}  // namespace bexa
