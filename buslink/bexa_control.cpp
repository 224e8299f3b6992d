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

// The operations only the control itself has.

// The link opens on the port and settings held in the control's properties.
uint8_t openWithProperties(BexaControl& control) {
  return CommsOpen(control.site(), control.CommPort(), control.CommPortSettings());
}

// Published as a Variant holding the result code.
Variant requestInstance(automation::Site& site, uint8_t addr, uint8_t& instance) {
  return Variant(HLRequestInstance(site, addr, instance));
}

Variant showAbout(automation::Site& site) {
  char version[32];
  std::snprintf(version, sizeof version, "Version: %d.%02d", kVersionMajor, kVersionMinor);
  site.prompts().aboutBox(
      "About Bexa",
      {"Bexa", "Bus interface control library", version, "Vantrel instrument software"}, false);
  return {};
}

std::string translateError(uint8_t modNum, uint8_t errCode) {
  if (modNum == 0) return resultText(errCode);
  return moduleErrorText(modNum, errCode);
}

uint8_t setDebugLevel(uint8_t level) {
  threadState().debugLevel = level;
  return 0;
}

const DispatchTable<BexaControl>& table() {
  using C = BexaControl;
  static const auto t =
      DispatchTable<C>("BexaControl")
          .property(0x68030000, "CommPort", &C::CommPort, &C::setCommPort)
          .property(0x68030001, "CommPortSettings", &C::CommPortSettings, &C::setCommPortSettings)
          .property(0x68030002, "Enabled", &C::Enabled, &C::setEnabled)
          .method(kDispCommsOpen, "CommsOpen", openWithProperties)
          .method(kDispCommsReset, "CommsReset", CommsReset)
          .method(kDispCommsCheck, "CommsCheck", CommsCheck, {"ByteOut", "ByteIn"})
          .method(kDispCommsClose, "CommsClose", CommsClose)
          .method(kDispBusInitialise, "BusInitialise", BusInitialise)
          .method(kDispBusWriteByte, "BusWriteByte", BusWriteByte, {"Addr", "Data"})
          .method(kDispBusReadByte, "BusReadByte", BusReadByte, {"Addr", "Data"})
          .method(kDispBusResetModules, "BusResetModules", BusResetModules)
          .method(kDispBusReadModuleSRQ, "BusReadModuleSRQ", BusReadModuleSRQ, {"Active"})
          .method(kDispBusSet12VSwitchable, "BusSet12VSwitchable", BusSet12VSwitchable, {"On12V"})
          .method(kDispLLSetControlLines, "LLSetControlLines", LLSetControlLines,
                  {"Mask", "Settings"})
          .method(kDispLLSetDataLines, "LLSetDataLines", LLSetDataLines, {"Value"})
          .method(kDispLLSetAddressLines, "LLSetAddressLines", LLSetAddressLines, {"Value"})
          .method(kDispLLSetBusTimings, "LLSetBusTimings", LLSetBusTimings, {"Code"})
          .method(kDispLLStrobe, "LLStrobe", LLStrobe)
          .method(kDispCCSetLanguage, "CCSetLanguage", CCSetLanguage, {"Lang"})
          .method(kDispCCSystemConfig, "CCSystemConfig", CCSystemConfig, {"Code"})
          .method(kDispCCDisconnect, "CCDisconnect", CCDisconnect)
          .method(kDispCCSetBaseAddress, "CCSetBaseAddress", CCSetBaseAddress,
                  {"Ident", "Instance", "Addr"})
          .method(kDispCCClearBaseAddresses, "CCClearBaseAddresses", CCClearBaseAddresses)
          .method(kDispHLRequestIdent, "HLRequestIdent", HLRequestIdent,
                  {"Addr", "Ident", "Major", "Minor", "Rev"})
          .method(kDispHLRequestInstance, "HLRequestInstance", requestInstance,
                  {"Addr", "Instance"})
          .method(kDispModBuildList, "ModBuildList", ModBuildList)
          .method(kDispModAddModule, "ModAddModule", ModAddModule,
                  {"Ident", "Instance", "bDynamic", "bSpecificAddr", "Addr"})
          .method(kDispModClearList, "ModClearList", ModClearList)
          .method(kDispModSendCommand, "ModSendCommand", ModSendCommand,
                  {"ModNum", "CmdNum", "Wait", "Param1", "Param2", "Param3", "Param4", "Ret1",
                   "Ret2", "Ret3", "Ret4"})
          .method(kDispModGetInfo, "ModGetInfo", ModGetInfo,
                  {"ModNum", "DynamicAddr", "Instance", "BaseAddr", "Ident", "Major", "Minor",
                   "Rev", "CommandCnt"})
          .method(kDispModGetStatus, "ModGetStatus", ModGetStatus,
                  {"ModNum", "Status", "ErrCode", "Presence"})
          .method(kDispAboutBox, "AboutBox", showAbout)
          .method(kDispCCSendCommonCmd, "CCSendCommonCmd", CCSendCommonCmd,
                  {"Cmd", "Param1", "Param2"})
          .method(kDispModTranslateError, "ModTranslateError", translateError,
                  {"ModNum", "ErrCode"})
          .method(kDispSetDebugLevel, "SetDebugLevel", setDebugLevel, {"Level"})
          .method(kDispHLSendCommand, "HLSendCommand", HLSendCommand,
                  {"Addr", "Cmd", "ParamCount", "Param1", "Param2", "Param3", "Param4"})
          .method(kDispHLCheckPresence, "HLCheckPresence", HLCheckPresence, {"Addr", "Present"})
          .method(kDispModGetModuleNum, "ModGetModuleNum", ModGetModuleNum,
                  {"Ident", "Instance", "ModNum"})
          .method(kDispModGetModuleName, "ModGetModuleName", ModGetModuleName, {"ModNum"})
          .method(kDispModGetModuleCount, "ModGetModuleCount", ModGetModuleCount)
          .method(kDispModIsBusy, "ModIsBusy", ModIsBusy, {"ModNum"})
          .method(kDispModIsInitialised, "ModIsInitialised", ModIsInitialised, {"ModNum"})
          .method(kDispModGetCommandInfo, "ModGetCommandInfo", ModGetCommandInfo,
                  {"ModNum", "CmdNum", "Code", "SName", "ParamCnt", "ReturnCnt"})
          .method(kDispEnableLEDs, "EnableLEDs", EnableLEDs, {"bEnable"})
          .method(kDispModGetChecksum, "ModGetChecksum", ModGetChecksum, {"ModNum", "Checksum"})
          .method(kDispSPIConfigure, "SPIConfigure", SPIConfigure, {"Config"})
          .method(kDispSPIReset, "SPIReset", SPIReset)
          .method(kDispSPIReceive, "SPIReceive", SPIReceive,
                  {"Addr", "NumBits", "bStartOfSeq", "Data"})
          .method(kDispSPISend, "SPISend", SPISend, {"Addr", "NumBits", "Data", "bEndOfSeq"})
          .method(kDispSPISetAddress, "SPISetAddress", SPISetAddress, {"Addr"})
          .method(kDispSPISetDataOut, "SPISetDataOut", SPISetDataOut, {"Data"})
          .method(kDispSPISetClock, "SPISetClock", SPISetClock, {"bActive"})
          .method(kDispSPIGetDataIn, "SPIGetDataIn", SPIGetDataIn, {"Data"})
          .method(kDispSPISetLatch, "SPISetLatch", SPISetLatch, {"bActive"})
          .event(kEventOnDebug, "OnDebug",
                 {{"Level", VarType::Byte}, {"SModule", VarType::Str}, {"SMsg", VarType::Str}})
          .event(kEventOnMSRQ, "OnMSRQ");
  return t;
}

}  // namespace

const automation::MemberTable<BexaControl>& BexaControl::members() {
  return table();
}

void BexaControl::initialize() {
  Control::initialize();
  enabled_ = false;
  // The newest control on the thread hears every trace and service request from now on.
  notifier_ = std::make_shared<CNotifier>();
  setThreadNotifier(notifier_);
  subscription_ =
      notifier_->subscribe([this](const automation::EventInfo& event, automation::Args& args) {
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
  using automation::readConverted;
  if (auto b = readConverted(bag, "Enabled", Variant::boolean(false))) enabled_ = b->asBool();
  if (auto p = readConverted(bag, "CommPort", Variant(int16_t{1}))) commPort_ = p->asI2();
  if (auto s = readConverted(bag, "CommPortSettings", Variant(kDefaultCommPortSettings)))
    commPortSettings_ = s->asStr();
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

}  // namespace bexa
