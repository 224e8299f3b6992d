// Commands addressed to modules through their registers, built on BusWriteByte and BusReadByte.
// A module occupies eight addresses from its base B (a multiple of 8, 0 to 240):
//
//   address   read                                  write
//   B+0       checksum byte                         command register (starts the command)
//   B+1..B+4  return bytes 1..4 of the last command parameter bytes 1..4 of the next one
//   B+5       error code                            -
//   B+6       presence byte, 0xCA when present      -
//   B+7       status: 0x20 busy, 0x80 not initialised
//
//   module command   results                       common command (to 253, params 254, 255)
//   0xC0 identity    B+1 ident, B+2..4 version      0xFE language (Lang)
//   0xC1 instance    B+1 instance                   0xFD system configuration (Code)
//                                                   0xFC disconnect
//                                                   0xFB base address (Ident, Inst*32 + Addr/8)
//                                                   0xFA forget base addresses
#pragma once

#include <cstdint>

#include "automation/site.h"

namespace bexa {

enum ModuleRegister : uint8_t {
  kRegCommand = 0,
  kRegChecksum = 0,
  kRegResult1 = 1,
  kRegError = 5,
  kRegPresence = 6,
  kRegStatus = 7,
};

inline constexpr uint8_t kPresenceByte = 0xCA;
inline constexpr uint8_t kStatusBusy = 0x20;
inline constexpr uint8_t kStatusNotInitialised = 0x80;

inline constexpr uint8_t kModCmdIdentity = 0xC0;
inline constexpr uint8_t kModCmdInstance = 0xC1;

inline constexpr uint8_t kCommonBlock = 253;
enum CommonCommand : uint8_t {
  kCcSetLanguage = 0xFE,
  kCcSystemConfig = 0xFD,
  kCcDisconnect = 0xFC,
  kCcSetBaseAddress = 0xFB,
  kCcClearBaseAddresses = 0xFA,
};

// Time a module needs to take up a base address before it answers there.
inline constexpr uint32_t kBaseAddressSettleMs = 50;

using Site = automation::Site;

// Writes Param1..Param(ParamCount, at most 4) to Addr+1.., then Cmd to Addr.
uint8_t HLSendCommand(Site& site, uint8_t addr, uint8_t cmd, uint8_t paramCount, uint8_t param1,
                      uint8_t param2, uint8_t param3, uint8_t param4);
uint8_t HLCheckPresence(Site& site, uint8_t addr, bool& present);
uint8_t HLRequestIdent(Site& site, uint8_t addr, uint8_t& ident, uint8_t& major, uint8_t& minor,
                       uint8_t& rev);
uint8_t HLRequestInstance(Site& site, uint8_t addr, uint8_t& instance);

uint8_t CCSetLanguage(Site& site, uint8_t lang);
uint8_t CCSystemConfig(Site& site, uint8_t code);
uint8_t CCDisconnect(Site& site);
uint8_t CCSetBaseAddress(Site& site, uint8_t ident, uint8_t instance, uint8_t addr);
uint8_t CCClearBaseAddresses(Site& site);
uint8_t CCSendCommonCmd(Site& site, uint8_t cmd, uint8_t param1, uint8_t param2);

}  // namespace bexa
