// BexaControl, the bus interface control: three persisted properties, the bus methods with
// their published DISPIDs, and the events OnDebug and OnMSRQ re-raised from the thread's
// notifier. The work of each method lives in the link, bus-command and module layers; each row
// of the control's dispatch table binds its operation directly, and hosts call the methods
// late-bound (automation/typed_call.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/control.h"
#include "buslink/notifier.h"

namespace bexa {

inline constexpr const char* kProgId = "Bexa.BexaControl";
inline constexpr const char* kCtlEventsProgId = "Bexa.CtlEvents";
inline constexpr const char* kDefaultCommPortSettings = "115200,n,8,1";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;

// The published DISPIDs of the methods.
enum BexaDispId : automation::DispId {
  kDispCommsOpen = 0x60030003,
  kDispCommsReset = 0x60030004,
  kDispCommsCheck = 0x60030005,
  kDispCommsClose = 0x60030006,
  kDispBusInitialise = 0x60030007,
  kDispBusWriteByte = 0x60030008,
  kDispBusReadByte = 0x60030009,
  kDispBusResetModules = 0x6003000a,
  kDispBusReadModuleSRQ = 0x6003000b,
  kDispBusSet12VSwitchable = 0x6003000c,
  kDispLLSetControlLines = 0x6003000d,
  kDispLLSetDataLines = 0x6003000e,
  kDispLLSetAddressLines = 0x6003000f,
  kDispLLSetBusTimings = 0x60030010,
  kDispLLStrobe = 0x60030011,
  kDispCCSetLanguage = 0x60030012,
  kDispCCSystemConfig = 0x60030013,
  kDispCCDisconnect = 0x60030014,
  kDispCCSetBaseAddress = 0x60030015,
  kDispCCClearBaseAddresses = 0x60030016,
  kDispHLRequestIdent = 0x60030017,
  kDispHLRequestInstance = 0x60030018,
  kDispModBuildList = 0x60030019,
  kDispModAddModule = 0x6003001a,
  kDispModClearList = 0x6003001b,
  kDispModSendCommand = 0x6003001c,
  kDispModGetInfo = 0x6003001d,
  kDispModGetStatus = 0x6003001e,
  kDispAboutBox = 0x60030024,
  kDispCCSendCommonCmd = 0x60030026,
  kDispModTranslateError = 0x60030027,
  kDispSetDebugLevel = 0x60030028,
  kDispHLSendCommand = 0x6003002b,
  kDispHLCheckPresence = 0x6003002c,
  kDispModGetModuleNum = 0x6003002d,
  kDispModGetModuleName = 0x6003002e,
  kDispModGetModuleCount = 0x6003002f,
  kDispModIsBusy = 0x60030030,
  kDispModIsInitialised = 0x60030031,
  kDispModGetCommandInfo = 0x60030032,
  kDispEnableLEDs = 0x60030033,
  kDispModGetChecksum = 0x60030034,
  kDispSPIConfigure = 0x60030035,
  kDispSPIReset = 0x60030036,
  kDispSPIReceive = 0x60030037,
  kDispSPISend = 0x60030038,
  kDispSPISetAddress = 0x60030039,
  kDispSPISetDataOut = 0x6003003a,
  kDispSPISetClock = 0x6003003b,
  kDispSPIGetDataIn = 0x6003003c,
  kDispSPISetLatch = 0x6003003d,
};

class BexaControl final : public automation::TabledControl<BexaControl> {
 public:
  using TabledControl::TabledControl;

  static const automation::MemberTable<BexaControl>& members();

  void initialize() override;
  void initProperties() override;
  void readProperties(automation::PropertyBag& bag) override;
  void writeProperties(automation::PropertyBag& bag) override;
  void terminate() override;

  // Properties.
  int16_t CommPort() const { return commPort_; }
  void setCommPort(int16_t port);
  std::string CommPortSettings() const { return commPortSettings_; }
  void setCommPortSettings(std::string settings);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);

 private:
  bool enabled_ = false;
  int16_t commPort_ = 1;
  std::string commPortSettings_ = kDefaultCommPortSettings;
  std::shared_ptr<CNotifier> notifier_;
  uint64_t subscription_ = 0;
};

}  // namespace bexa
