// DMMControl, the multimeter control: persisted properties, the published members with their
// DISPIDs, and the event ReadingObtained that delivers an asynchronous reading. The meter link
// and the SCPI command set do the work; each row of the control's dispatch table binds its
// operation directly, and every result-code member runs in one frame (member_frame.h) that
// turns an unexpected failure into result 101. Hosts call the members late-bound
// (automation/typed_call.h).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "automation/control.h"
#include "dmm/dmm_errors.h"
#include "dmm/dmm_state.h"
#include "dmm/meter_link.h"
#include "dmm/scpi_commands.h"
#include "dmm/serial_transport.h"

namespace dmm {

inline constexpr const char* kProgId = "DMMControllers.DMMControl";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;

// DISPID of the opt-in property LineFeedTerminated, beside the published members.
inline constexpr automation::DispId kDispLineFeedTerminated = 0x68030100;
inline constexpr automation::DispId kDispReadingObtained = 1;

// The published DISPIDs of the methods.
enum DmmDispId : automation::DispId {
  kDispSetFunction = 0x60030008,
  kDispSetResolution = 0x60030009,
  kDispSetRange = 0x6003000a,
  kDispSetIntegrationTime = 0x6003000b,
  kDispTakeReadingDontWait = 0x6003000c,
  kDispInitialiseDMM = 0x6003000d,
  kDispTakeReading = 0x6003000e,
  kDispResetDMM = 0x6003000f,
  kDispClearDMMErrors = 0x60030010,
  kDispSendDataToDMM = 0x60030011,
  kDispGetDataFromDMM = 0x60030012,
  kDispShowMessage = 0x60030013,
  kDispBeep = 0x60030014,
  kDispCommCheck = 0x60030015,
  kDispCommOpen = 0x60030016,
  kDispCommClose = 0x60030017,
  kDispModeLocal = 0x60030018,
  kDispModeRemote = 0x60030019,
  kDispTranslateError = 0x6003001a,
  kDispGetDMMError = 0x6003001b,
  kDispAboutBox = 0x6003001c,
  kDispAllowCalibration = 0x6003001d,
  kDispStoreCalibrationMessage = 0x6003001e,
  kDispPerformCalibration = 0x6003001f,
  kDispRetrieveCalibrationMessage = 0x60030020,
  kDispSetReadingMode = 0x60030021,
  kDispSetNull = 0x60030022,
  kDispClearReadingsBuffer = 0x60030023,
  kDispSetBeeper = 0x60030024,
};

class DMMControl final : public automation::TabledControl<DMMControl> {
 public:
  explicit DMMControl(automation::Site& site);

  static const automation::MemberTable<DMMControl>& members();

  void initProperties() override;
  void readProperties(automation::PropertyBag& bag) override;
  void writeProperties(automation::PropertyBag& bag) override;

  // Properties.
  int16_t CommTimeout() const { return state_.commTimeoutMs; }
  void setCommTimeout(int16_t ms);
  int32_t CurrentFunction() const { return state_.currentFunction; }
  int16_t CommPort() const { return state_.commPort; }
  void setCommPort(int16_t port);
  std::string SystemErrorDescription() const { return state_.systemErrorDescription; }
  int16_t SystemErrorCode() const { return state_.systemErrorCode; }
  std::string CommSettings() const { return state_.commSettings; }
  void setCommSettings(std::string settings);
  int32_t DMMType() const { return state_.dmmType; }
  void setDMMType(int32_t type);
  bool Enabled() const { return state_.enabled; }
  void setEnabled(bool on);
  bool LineFeedTerminated() const { return state_.lineFeedTerminated; }
  void setLineFeedTerminated(bool on);

  // What the rows of the control's dispatch table work on, beside the site.
  using Control::context;
  DmmState& context(std::type_identity<DmmState>) { return state_; }
  MeterLink& context(std::type_identity<MeterLink>) { return link_; }
  ScpiCommands& context(std::type_identity<ScpiCommands>) { return commands_; }

  // State the interface does not publish (ReadingPending, ReadingMode), for hosts in-process.
  const DmmState& state() const { return state_; }

 private:
  void onSerialEvent(int event);

  DmmState state_;
  SerialTransport transport_;
  MeterLink link_;
  ScpiCommands commands_;
};

}  // namespace dmm
