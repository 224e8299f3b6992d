#include "buslink/module_commands.h"

#include <algorithm>
#include <string>

#include "buslink/bus_commands.h"
#include "buslink/debug_trace.h"
#include "buslink/result_codes.h"
#include "buslink/thread_state.h"

namespace bexa {
namespace {

void traceEntry(const std::string& line) {
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, 0, line);
}

// Register offsets past 255 would wrap round to address 0 and reach another module's
// registers (a write to 0 starts a command there), so such a call is refused.
bool beyondBus(uint8_t addr, int highestOffset) {
  return addr + highestOffset > 255;
}

}  // namespace

uint8_t HLSendCommand(Site& site, uint8_t addr, uint8_t cmd, uint8_t paramCount, uint8_t param1,
                      uint8_t param2, uint8_t param3, uint8_t param4) {
  const uint8_t params[4] = {param1, param2, param3, param4};
  const int sent = std::min<int>(paramCount, 4);
  if (traceEnabled(kTraceMethods)) {
    std::string line = ">HLSendCommand (Addr=" + std::to_string(addr) +
                       ",Cmd=" + std::to_string(cmd) + ",ParamCount=" + std::to_string(paramCount);
    for (int k = 1; k <= sent; ++k)
      line += ",P" + std::to_string(k) + "=" + std::to_string(params[k - 1]);
    traceEntry(line + ")");
  }
  uint8_t r = beyondBus(addr, sent) ? kInvalidParameter : kOk;
  for (int k = 1; k <= sent && r == 0; ++k)
    r = BusWriteByte(site, static_cast<uint8_t>(addr + k), params[k - 1]);
  if (r == 0) r = BusWriteByte(site, addr, cmd);
  if (r != 0) traceError("HLSendCommand", r);
  return r;
}

uint8_t HLCheckPresence(Site& site, uint8_t addr, bool& present) {
  traceEntry(">HLCheckPresence (Addr=" + std::to_string(addr) + ")");
  present = false;
  if (beyondBus(addr, kRegPresence)) {
    traceError("HLCheckPresence", kInvalidParameter);
    return kInvalidParameter;
  }
  uint8_t value = 0;
  uint8_t r = BusReadByte(site, static_cast<uint8_t>(addr + kRegPresence), value);
  if (r == 0) present = value == kPresenceByte;
  return r;
}

uint8_t HLRequestIdent(Site& site, uint8_t addr, uint8_t& ident, uint8_t& major, uint8_t& minor,
                       uint8_t& rev) {
  traceEntry(">HLRequestIdent (Addr=" + std::to_string(addr) + ")");
  if (beyondBus(addr, 4)) {
    traceError("HLRequestIdent", kInvalidParameter);
    return kInvalidParameter;
  }
  uint8_t r = HLSendCommand(site, addr, kModCmdIdentity, 0, 0, 0, 0, 0);
  // The results are read at once: the identity is ready as soon as the command is written.
  uint8_t* const out[4] = {&ident, &major, &minor, &rev};
  for (int k = 0; k < 4 && r == 0; ++k)
    r = BusReadByte(site, static_cast<uint8_t>(addr + kRegResult1 + k), *out[k]);
  return r;
}

uint8_t HLRequestInstance(Site& site, uint8_t addr, uint8_t& instance) {
  traceEntry(">HLRequestInstance (Addr=" + std::to_string(addr) + ")");
  if (beyondBus(addr, 1)) {
    traceError("HLRequestInstance", kInvalidParameter);
    return kInvalidParameter;
  }
  uint8_t r = HLSendCommand(site, addr, kModCmdInstance, 0, 0, 0, 0, 0);
  if (r == 0) r = BusReadByte(site, static_cast<uint8_t>(addr + kRegResult1), instance);
  return r;
}

uint8_t CCSetLanguage(Site& site, uint8_t lang) {
  uint8_t r = HLSendCommand(site, kCommonBlock, kCcSetLanguage, 1, lang, 0, 0, 0);
  if (r == 0) threadState().languageIndex = lang;
  return r;
}

uint8_t CCSystemConfig(Site& site, uint8_t code) {
  return HLSendCommand(site, kCommonBlock, kCcSystemConfig, 1, code, 0, 0, 0);
}

uint8_t CCDisconnect(Site& site) {
  return HLSendCommand(site, kCommonBlock, kCcDisconnect, 0, 0, 0, 0, 0);
}

uint8_t CCSetBaseAddress(Site& site, uint8_t ident, uint8_t instance, uint8_t addr) {
  // The packed byte has three bits for the instance and five for the address in eights.
  if (instance > 7 || addr % 8 != 0) return kInvalidParameter;
  const auto packed = static_cast<uint8_t>(instance * 32 + addr / 8);
  uint8_t r = HLSendCommand(site, kCommonBlock, kCcSetBaseAddress, 2, ident, packed, 0, 0);
  // A plain sleep: nothing else may run on the bus while the module takes up its address.
  site.clock().sleepMs(kBaseAddressSettleMs);
  return r;
}

uint8_t CCClearBaseAddresses(Site& site) {
  return HLSendCommand(site, kCommonBlock, kCcClearBaseAddresses, 0, 0, 0, 0, 0);
}

uint8_t CCSendCommonCmd(Site& site, uint8_t cmd, uint8_t param1, uint8_t param2) {
  return HLSendCommand(site, kCommonBlock, cmd, 2, param1, param2, 0, 0);
}

}  // namespace bexa
