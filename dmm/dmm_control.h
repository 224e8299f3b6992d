// DMMControl, the multimeter control: persisted properties, the published members with their
// DISPIDs, and the event ReadingObtained that delivers an asynchronous reading. The transport
// and the SCPI command set do the work; this class binds them to the automation interface and
// runs every member through one frame that turns an unexpected failure into result 101.
#pragma once

#include <cstdint>
#include <string>

#include "automation/control.h"
#include "dmm/dmm_errors.h"
#include "dmm/dmm_state.h"
#include "dmm/scpi_commands.h"
#include "dmm/serial_transport.h"

namespace dmm {

inline constexpr const char* kProgId = "DMMControllers.DMMControl";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;

// DISPID of the opt-in property LineFeedTerminated, beside the published members.
inline constexpr automation::DispId kDispLineFeedTerminated = 0x68030100;
inline constexpr automation::DispId kDispReadingObtained = 1;

class DMMControl final : public automation::Control {
 public:
  explicit DMMControl(automation::Site& site);

  const automation::TypeInfo& typeInfo() const override;
  automation::Error invoke(automation::DispId id, automation::InvokeKind kind,
                           automation::Args& args, automation::Variant* result) override;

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

  // Methods.
  DMMErrs SetFunction(int32_t functionCode);
  DMMErrs SetResolution(int32_t resOpt, double resVal);
  DMMErrs SetRange(int32_t rangeOpt, double rangeVal);
  DMMErrs SetIntegrationTime(double nplCycles);
  DMMErrs TakeReadingDontWait();
  DMMErrs InitialiseDMM();
  DMMErrs TakeReading(double& reading);
  DMMErrs ResetDMM();
  DMMErrs ClearDMMErrors();
  DMMErrs SendDataToDMM(const std::string& command);
  DMMErrs GetDataFromDMM(std::string& data);
  DMMErrs ShowMessage(const std::string& message);
  DMMErrs Beep();
  DMMErrs CommCheck();
  DMMErrs CommOpen();
  DMMErrs CommClose();
  DMMErrs ModeLocal();
  DMMErrs ModeRemote();
  std::string TranslateError(int32_t errCode);
  DMMErrs GetDMMError(std::string& error);
  automation::Variant AboutBox();
  DMMErrs AllowCalibration(bool allow, const std::string& securityCode);
  DMMErrs StoreCalibrationMessage(const std::string& message);
  DMMErrs PerformCalibration(double calValue);
  DMMErrs RetrieveCalibrationMessage(std::string& message);
  DMMErrs SetReadingMode(int32_t mode);
  DMMErrs SetNull(bool on);
  DMMErrs ClearReadingsBuffer();
  DMMErrs SetBeeper(bool on);

  // State the interface does not publish (ReadingPending, ReadingMode), for hosts in-process.
  const DmmState& state() const { return state_; }

 private:
  // Runs one member; an exception escaping it becomes 101 with its description.
  template <class Work>
  DMMErrs frame(Work&& work);
  void onSerialEvent(int event);

  DmmState state_;
  SerialTransport transport_;
  ScpiCommands commands_;
};

}  // namespace dmm
