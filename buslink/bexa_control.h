// BexaControl, the bus interface control: three persisted properties, the bus methods with
// their published DISPIDs, and the events OnDebug and OnMSRQ re-raised from the thread's
// notifier. The work of each method lives in the link, bus-command and module layers; this
// class only binds them to the automation interface.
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

class BexaControl final : public automation::Control {
 public:
  using Control::Control;

  const automation::TypeInfo& typeInfo() const override;
  automation::Error invoke(automation::DispId id, automation::InvokeKind kind,
                           automation::Args& args, automation::Variant* result) override;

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

  // Link.
  uint8_t CommsOpen();
  uint8_t CommsClose();
  // Bus, line and SPI commands.
  uint8_t CommsReset();
  uint8_t CommsCheck(uint8_t byteOut, uint8_t& byteIn);
  uint8_t BusInitialise();
  uint8_t BusWriteByte(uint8_t addr, uint8_t data);
  uint8_t BusReadByte(uint8_t addr, uint8_t& data);
  uint8_t BusResetModules();
  uint8_t BusReadModuleSRQ(bool& active);
  uint8_t BusSet12VSwitchable(bool on12V);
  uint8_t LLSetControlLines(uint8_t mask, uint8_t settings);
  uint8_t LLSetDataLines(uint8_t value);
  uint8_t LLSetAddressLines(uint8_t value);
  uint8_t LLSetBusTimings(uint8_t code);
  uint8_t LLStrobe();
  uint8_t SPIConfigure(uint8_t config);
  uint8_t SPIReset();
  uint8_t SPIReceive(uint8_t addr, uint8_t numBits, bool startOfSeq, uint8_t& data);
  uint8_t SPISend(uint8_t addr, uint8_t numBits, uint8_t data, bool endOfSeq);
  uint8_t SPISetAddress(uint8_t addr);
  uint8_t SPISetDataOut(uint8_t data);
  uint8_t SPISetClock(bool active);
  uint8_t SPIGetDataIn(uint8_t& data);
  uint8_t SPISetLatch(bool active);
  uint8_t EnableLEDs(bool enable);
  // High-level module commands and common commands.
  uint8_t HLSendCommand(uint8_t addr, uint8_t cmd, uint8_t paramCount, uint8_t param1,
                        uint8_t param2, uint8_t param3, uint8_t param4);
  uint8_t HLCheckPresence(uint8_t addr, bool& present);
  uint8_t HLRequestIdent(uint8_t addr, uint8_t& ident, uint8_t& major, uint8_t& minor,
                         uint8_t& rev);
  automation::Variant HLRequestInstance(uint8_t addr, uint8_t& instance);
  uint8_t CCSetLanguage(uint8_t lang);
  uint8_t CCSystemConfig(uint8_t code);
  uint8_t CCDisconnect();
  uint8_t CCSetBaseAddress(uint8_t ident, uint8_t instance, uint8_t addr);
  uint8_t CCClearBaseAddresses();
  uint8_t CCSendCommonCmd(uint8_t cmd, uint8_t param1, uint8_t param2);
  // Module registry.
  uint8_t ModBuildList();
  uint8_t ModAddModule(uint8_t ident, uint8_t instance, bool dynamic, bool specificAddr,
                       uint8_t addr);
  uint8_t ModClearList();
  uint8_t ModSendCommand(uint8_t modNum, uint8_t cmdNum, bool wait, uint8_t param1, uint8_t param2,
                         uint8_t param3, uint8_t param4, uint8_t& ret1, uint8_t& ret2,
                         uint8_t& ret3, uint8_t& ret4);
  uint8_t ModGetInfo(uint8_t modNum, bool& dynamicAddr, uint8_t& instance, uint8_t& baseAddr,
                     uint8_t& ident, uint8_t& major, uint8_t& minor, uint8_t& rev,
                     uint8_t& commandCnt);
  uint8_t ModGetStatus(uint8_t modNum, uint8_t& status, uint8_t& errCode, uint8_t& presence);
  uint8_t ModGetModuleNum(uint8_t ident, uint8_t instance, uint8_t& modNum);
  std::string ModGetModuleName(uint8_t modNum);
  uint8_t ModGetModuleCount();
  bool ModIsBusy(uint8_t modNum);
  bool ModIsInitialised(uint8_t modNum);
  uint8_t ModGetCommandInfo(uint8_t modNum, uint8_t cmdNum, uint8_t& code, std::string& sName,
                            uint8_t& paramCnt, uint8_t& returnCnt);
  uint8_t ModGetChecksum(uint8_t modNum, uint8_t& checksum);
  // Control surface.
  automation::Variant AboutBox();
  std::string ModTranslateError(uint8_t modNum, uint8_t errCode);
  uint8_t SetDebugLevel(uint8_t level);

 private:
  bool enabled_ = false;
  int16_t commPort_ = 1;
  std::string commPortSettings_ = kDefaultCommPortSettings;
  std::shared_ptr<CNotifier> notifier_;
  uint64_t subscription_ = 0;
};

}  // namespace bexa
