#include "buslink/bexa_control.h"

#include <cstdio>

#include "buslink/bus_commands.h"
#include "buslink/debug_trace.h"
#include "buslink/module_commands.h"
#include "buslink/module_names.h"
#include "buslink/module_registry.h"
#include "buslink/result_codes.h"
#include "buslink/serial_link.h"
#include "buslink/thread_state.h"
#include "platform/locations.h"

namespace bexa {
namespace {

using automation::DispatchTable;
using automation::Variant;
using automation::VarType;

const DispatchTable<BexaControl>& table() {
  using C = BexaControl;
  static const auto t =
      DispatchTable<C>("BexaControl")
          .property(0x68030000, "CommPort", &C::CommPort, &C::setCommPort)
          .property(0x68030001, "CommPortSettings", &C::CommPortSettings,
                    &C::setCommPortSettings)
          .property(0x68030002, "Enabled", &C::Enabled, &C::setEnabled)
          .method(0x60030003, "CommsOpen", &C::CommsOpen)
          .method(0x60030004, "CommsReset", &C::CommsReset)
          .method(0x60030005, "CommsCheck", &C::CommsCheck, {"ByteOut", "ByteIn"})
          .method(0x60030006, "CommsClose", &C::CommsClose)
          .method(0x60030007, "BusInitialise", &C::BusInitialise)
          .method(0x60030008, "BusWriteByte", &C::BusWriteByte, {"Addr", "Data"})
          .method(0x60030009, "BusReadByte", &C::BusReadByte, {"Addr", "Data"})
          .method(0x6003000a, "BusResetModules", &C::BusResetModules)
          .method(0x6003000b, "BusReadModuleSRQ", &C::BusReadModuleSRQ, {"Active"})
          .method(0x6003000c, "BusSet12VSwitchable", &C::BusSet12VSwitchable, {"On12V"})
          .method(0x6003000d, "LLSetControlLines", &C::LLSetControlLines, {"Mask", "Settings"})
          .method(0x6003000e, "LLSetDataLines", &C::LLSetDataLines, {"Value"})
          .method(0x6003000f, "LLSetAddressLines", &C::LLSetAddressLines, {"Value"})
          .method(0x60030010, "LLSetBusTimings", &C::LLSetBusTimings, {"Code"})
          .method(0x60030011, "LLStrobe", &C::LLStrobe)
          .method(0x60030012, "CCSetLanguage", &C::CCSetLanguage, {"Lang"})
          .method(0x60030013, "CCSystemConfig", &C::CCSystemConfig, {"Code"})
          .method(0x60030014, "CCDisconnect", &C::CCDisconnect)
          .method(0x60030015, "CCSetBaseAddress", &C::CCSetBaseAddress,
                  {"Ident", "Instance", "Addr"})
          .method(0x60030016, "CCClearBaseAddresses", &C::CCClearBaseAddresses)
          .method(0x60030017, "HLRequestIdent", &C::HLRequestIdent,
                  {"Addr", "Ident", "Major", "Minor", "Rev"})
          .method(0x60030018, "HLRequestInstance", &C::HLRequestInstance, {"Addr", "Instance"})
          .method(0x60030019, "ModBuildList", &C::ModBuildList)
          .method(0x6003001a, "ModAddModule", &C::ModAddModule,
                  {"Ident", "Instance", "bDynamic", "bSpecificAddr", "Addr"})
          .method(0x6003001b, "ModClearList", &C::ModClearList)
          .method(0x6003001c, "ModSendCommand", &C::ModSendCommand,
                  {"ModNum", "CmdNum", "Wait", "Param1", "Param2", "Param3", "Param4", "Ret1",
                   "Ret2", "Ret3", "Ret4"})
          .method(0x6003001d, "ModGetInfo", &C::ModGetInfo,
                  {"ModNum", "DynamicAddr", "Instance", "BaseAddr", "Ident", "Major", "Minor",
                   "Rev", "CommandCnt"})
          .method(0x6003001e, "ModGetStatus", &C::ModGetStatus,
                  {"ModNum", "Status", "ErrCode", "Presence"})
          .method(0x60030024, "AboutBox", &C::AboutBox)
          .method(0x60030026, "CCSendCommonCmd", &C::CCSendCommonCmd, {"Cmd", "Param1", "Param2"})
          .method(0x60030027, "ModTranslateError", &C::ModTranslateError, {"ModNum", "ErrCode"})
          .method(0x60030028, "SetDebugLevel", &C::SetDebugLevel, {"Level"})
          .method(0x6003002b, "HLSendCommand", &C::HLSendCommand,
                  {"Addr", "Cmd", "ParamCount", "Param1", "Param2", "Param3", "Param4"})
          .method(0x6003002c, "HLCheckPresence", &C::HLCheckPresence, {"Addr", "Present"})
          .method(0x6003002d, "ModGetModuleNum", &C::ModGetModuleNum,
                  {"Ident", "Instance", "ModNum"})
          .method(0x6003002e, "ModGetModuleName", &C::ModGetModuleName, {"ModNum"})
          .method(0x6003002f, "ModGetModuleCount", &C::ModGetModuleCount)
          .method(0x60030030, "ModIsBusy", &C::ModIsBusy, {"ModNum"})
          .method(0x60030031, "ModIsInitialised", &C::ModIsInitialised, {"ModNum"})
          .method(0x60030032, "ModGetCommandInfo", &C::ModGetCommandInfo,
                  {"ModNum", "CmdNum", "Code", "SName", "ParamCnt", "ReturnCnt"})
          .method(0x60030033, "EnableLEDs", &C::EnableLEDs, {"bEnable"})
          .method(0x60030034, "ModGetChecksum", &C::ModGetChecksum, {"ModNum", "Checksum"})
          .method(0x60030035, "SPIConfigure", &C::SPIConfigure, {"Config"})
          .method(0x60030036, "SPIReset", &C::SPIReset)
          .method(0x60030037, "SPIReceive", &C::SPIReceive,
                  {"Addr", "NumBits", "bStartOfSeq", "Data"})
          .method(0x60030038, "SPISend", &C::SPISend, {"Addr", "NumBits", "Data", "bEndOfSeq"})
          .method(0x60030039, "SPISetAddress", &C::SPISetAddress, {"Addr"})
          .method(0x6003003a, "SPISetDataOut", &C::SPISetDataOut, {"Data"})
          .method(0x6003003b, "SPISetClock", &C::SPISetClock, {"bActive"})
          .method(0x6003003c, "SPIGetDataIn", &C::SPIGetDataIn, {"Data"})
          .method(0x6003003d, "SPISetLatch", &C::SPISetLatch, {"bActive"})
          .event(kEventOnDebug, "OnDebug",
                 {{"Level", VarType::Byte}, {"SModule", VarType::Str}, {"SMsg", VarType::Str}})
          .event(kEventOnMSRQ, "OnMSRQ");
  return t;
}

}  // namespace

const automation::TypeInfo& BexaControl::typeInfo() const { return table().typeInfo(); }

automation::Error BexaControl::invoke(automation::DispId id, automation::InvokeKind kind,
                                      automation::Args& args, automation::Variant* result) {
  return table().invoke(*this, id, kind, args, result);
}

void BexaControl::initialize() {
  Control::initialize();
  enabled_ = false;
  // The newest control on the thread hears every trace and service request from now on.
  notifier_ = std::make_shared<CNotifier>();
  setThreadNotifier(notifier_);
  subscription_ = notifier_->subscribe(
      [this](const automation::EventInfo& event, automation::Args& args) {
        raiseEvent(event.id, args);
      });
  ThreadState& st = threadState();
  st.languageIndex = 0;
  st.settingsPath = platform::joinPath(platform::dataDir(), "BEXA.INI");
  st.debugLevel = 4;
}

void BexaControl::initProperties() {
  enabled_ = false;
  commPort_ = 1;
  commPortSettings_ = kDefaultCommPortSettings;
}

void BexaControl::readProperties(automation::PropertyBag& bag) {
  Variant v = bag.read("Enabled", Variant::boolean(false));
  if (auto b = v.to(VarType::Bool)) enabled_ = b->asBool();
  v = bag.read("CommPort", Variant(int16_t{1}));
  if (auto p = v.to(VarType::I2)) commPort_ = p->asI2();
  v = bag.read("CommPortSettings", Variant(kDefaultCommPortSettings));
  if (auto s = v.to(VarType::Str)) commPortSettings_ = s->asStr();
}

void BexaControl::writeProperties(automation::PropertyBag& bag) {
  bag.write("Enabled", Variant::boolean(enabled_), Variant::boolean(false));
  bag.write("CommPort", Variant(commPort_), Variant(int16_t{1}));
  bag.write("CommPortSettings", Variant(commPortSettings_), Variant(kDefaultCommPortSettings));
}

void BexaControl::terminate() {
  // Only the notifier this control made is released: an older control ending must not silence
  // the one that took the events over.
  if (notifier_) {
    notifier_->unsubscribe(subscription_);
    releaseThreadNotifier(notifier_);
    notifier_.reset();
  }
}

void BexaControl::setCommPort(int16_t port) {
  commPort_ = port;
  propertyChanged("CommPort");
}

void BexaControl::setCommPortSettings(std::string settings) {
  commPortSettings_ = std::move(settings);
  propertyChanged("CommPortSettings");
}

void BexaControl::setEnabled(bool on) {
  enabled_ = on;
  propertyChanged("Enabled");
}

uint8_t BexaControl::CommsOpen() { return bexa::CommsOpen(site(), commPort_, commPortSettings_); }
uint8_t BexaControl::CommsClose() { return bexa::CommsClose(); }
uint8_t BexaControl::CommsReset() { return bexa::CommsReset(site()); }
uint8_t BexaControl::CommsCheck(uint8_t byteOut, uint8_t& byteIn) {
  return bexa::CommsCheck(site(), byteOut, byteIn);
}
uint8_t BexaControl::BusInitialise() { return bexa::BusInitialise(site()); }
uint8_t BexaControl::BusWriteByte(uint8_t addr, uint8_t data) {
  return bexa::BusWriteByte(site(), addr, data);
}
uint8_t BexaControl::BusReadByte(uint8_t addr, uint8_t& data) {
  return bexa::BusReadByte(site(), addr, data);
}
uint8_t BexaControl::BusResetModules() { return bexa::BusResetModules(site()); }
uint8_t BexaControl::BusReadModuleSRQ(bool& active) {
  return bexa::BusReadModuleSRQ(site(), active);
}
uint8_t BexaControl::BusSet12VSwitchable(bool on12V) {
  return bexa::BusSet12VSwitchable(site(), on12V);
}
uint8_t BexaControl::LLSetControlLines(uint8_t mask, uint8_t settings) {
  return bexa::LLSetControlLines(site(), mask, settings);
}
uint8_t BexaControl::LLSetDataLines(uint8_t value) { return bexa::LLSetDataLines(site(), value); }
uint8_t BexaControl::LLSetAddressLines(uint8_t value) {
  return bexa::LLSetAddressLines(site(), value);
}
uint8_t BexaControl::LLSetBusTimings(uint8_t code) { return bexa::LLSetBusTimings(site(), code); }
uint8_t BexaControl::LLStrobe() { return bexa::LLStrobe(site()); }
uint8_t BexaControl::SPIConfigure(uint8_t config) { return bexa::SPIConfigure(site(), config); }
uint8_t BexaControl::SPIReset() { return bexa::SPIReset(site()); }
uint8_t BexaControl::SPIReceive(uint8_t addr, uint8_t numBits, bool startOfSeq, uint8_t& data) {
  return bexa::SPIReceive(site(), addr, numBits, startOfSeq, data);
}
uint8_t BexaControl::SPISend(uint8_t addr, uint8_t numBits, uint8_t data, bool endOfSeq) {
  return bexa::SPISend(site(), addr, numBits, data, endOfSeq);
}
uint8_t BexaControl::SPISetAddress(uint8_t addr) { return bexa::SPISetAddress(site(), addr); }
uint8_t BexaControl::SPISetDataOut(uint8_t data) { return bexa::SPISetDataOut(site(), data); }
uint8_t BexaControl::SPISetClock(bool active) { return bexa::SPISetClock(site(), active); }
uint8_t BexaControl::SPIGetDataIn(uint8_t& data) { return bexa::SPIGetDataIn(site(), data); }
uint8_t BexaControl::SPISetLatch(bool active) { return bexa::SPISetLatch(site(), active); }
uint8_t BexaControl::EnableLEDs(bool enable) { return bexa::EnableLEDs(site(), enable); }

uint8_t BexaControl::HLSendCommand(uint8_t addr, uint8_t cmd, uint8_t paramCount, uint8_t param1,
                                   uint8_t param2, uint8_t param3, uint8_t param4) {
  return bexa::HLSendCommand(site(), addr, cmd, paramCount, param1, param2, param3, param4);
}
uint8_t BexaControl::HLCheckPresence(uint8_t addr, bool& present) {
  return bexa::HLCheckPresence(site(), addr, present);
}
uint8_t BexaControl::HLRequestIdent(uint8_t addr, uint8_t& ident, uint8_t& major, uint8_t& minor,
                                    uint8_t& rev) {
  return bexa::HLRequestIdent(site(), addr, ident, major, minor, rev);
}
automation::Variant BexaControl::HLRequestInstance(uint8_t addr, uint8_t& instance) {
  return Variant(bexa::HLRequestInstance(site(), addr, instance));
}
uint8_t BexaControl::CCSetLanguage(uint8_t lang) {
  return bexa::CCSetLanguage(site(), lang);
}
uint8_t BexaControl::CCSystemConfig(uint8_t code) {
  return bexa::CCSystemConfig(site(), code);
}
uint8_t BexaControl::CCDisconnect() {
  return bexa::CCDisconnect(site());
}
uint8_t BexaControl::CCSetBaseAddress(uint8_t ident, uint8_t instance, uint8_t addr) {
  return bexa::CCSetBaseAddress(site(), ident, instance, addr);
}
uint8_t BexaControl::CCClearBaseAddresses() {
  return bexa::CCClearBaseAddresses(site());
}
uint8_t BexaControl::CCSendCommonCmd(uint8_t cmd, uint8_t param1, uint8_t param2) {
  return bexa::CCSendCommonCmd(site(), cmd, param1, param2);
}

uint8_t BexaControl::ModBuildList() {
  return bexa::ModBuildList(site());
}
uint8_t BexaControl::ModAddModule(uint8_t ident, uint8_t instance, bool dynamic, bool specificAddr,
                                  uint8_t addr) {
  return bexa::ModAddModule(site(), ident, instance, dynamic, specificAddr, addr);
}
uint8_t BexaControl::ModClearList() {
  return bexa::ModClearList();
}
uint8_t BexaControl::ModSendCommand(uint8_t modNum, uint8_t cmdNum, bool wait, uint8_t param1,
                                    uint8_t param2, uint8_t param3, uint8_t param4, uint8_t& ret1,
                                    uint8_t& ret2, uint8_t& ret3, uint8_t& ret4) {
  return bexa::ModSendCommand(site(), modNum, cmdNum, wait, param1, param2, param3, param4, ret1,
                              ret2, ret3, ret4);
}
uint8_t BexaControl::ModGetInfo(uint8_t modNum, bool& dynamicAddr, uint8_t& instance,
                                uint8_t& baseAddr, uint8_t& ident, uint8_t& major, uint8_t& minor,
                                uint8_t& rev, uint8_t& commandCnt) {
  return bexa::ModGetInfo(modNum, dynamicAddr, instance, baseAddr, ident, major, minor, rev,
                          commandCnt);
}
uint8_t BexaControl::ModGetStatus(uint8_t modNum, uint8_t& status, uint8_t& errCode,
                                  uint8_t& presence) {
  return bexa::ModGetStatus(site(), modNum, status, errCode, presence);
}
uint8_t BexaControl::ModGetModuleNum(uint8_t ident, uint8_t instance, uint8_t& modNum) {
  return bexa::ModGetModuleNum(ident, instance, modNum);
}
std::string BexaControl::ModGetModuleName(uint8_t modNum) {
  return bexa::ModGetModuleName(modNum);
}
uint8_t BexaControl::ModGetModuleCount() {
  return bexa::ModGetModuleCount();
}
bool BexaControl::ModIsBusy(uint8_t modNum) {
  return bexa::ModIsBusy(site(), modNum);
}
bool BexaControl::ModIsInitialised(uint8_t modNum) {
  return bexa::ModIsInitialised(site(), modNum);
}
uint8_t BexaControl::ModGetCommandInfo(uint8_t modNum, uint8_t cmdNum, uint8_t& code,
                                       std::string& sName, uint8_t& paramCnt, uint8_t& returnCnt) {
  return bexa::ModGetCommandInfo(modNum, cmdNum, code, sName, paramCnt, returnCnt);
}
uint8_t BexaControl::ModGetChecksum(uint8_t modNum, uint8_t& checksum) {
  return bexa::ModGetChecksum(site(), modNum, checksum);
}

automation::Variant BexaControl::AboutBox() {
  char version[32];
  std::snprintf(version, sizeof version, "Version: %d.%02d", kVersionMajor, kVersionMinor);
  site().prompts().aboutBox("About Bexa",
                            {"Bexa", "Bus interface control library", version,
                             "Vantrel instrument software"},
                            false);
  return {};
}

std::string BexaControl::ModTranslateError(uint8_t modNum, uint8_t errCode) {
  if (modNum == 0) return resultText(errCode);
  return moduleErrorText(modNum, errCode);
}

uint8_t BexaControl::SetDebugLevel(uint8_t level) {
  threadState().debugLevel = level;
  return 0;
}

}  // namespace bexa
