// KVTavixPlus, the instrument driver control (ProgID "PrjKVTavixPlus.KVTavixPlus"): eight
// properties, the exported methods with their published DISPIDs (method_table.h), and the
// events Error (DISPID 1) and OnDebug (DISPID 2) re-raised from the process's notifier.
//
// An instance holds only its user-mode flag, its persisted property values and its
// subscription to the notifier; the unit's state is process-wide (DriverState). Every method
// runs in the method frame, which traces it and makes its pre-check; the work lives in the
// operation sources this class only binds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/control.h"
#include "driver/method_frame.h"
#include "driver/notifier.h"

namespace driver {

inline constexpr const char* kProgId = "PrjKVTavixPlus.KVTavixPlus";

class KVTavixPlus final : public automation::Control {
 public:
  using Control::Control;

  const automation::TypeInfo& typeInfo() const override;
  automation::Error invoke(automation::DispId id, automation::InvokeKind kind,
                           automation::Args& args, automation::Variant* result) override;

  void initProperties() override;
  void readProperties(automation::PropertyBag& bag) override;
  void writeProperties(automation::PropertyBag& bag) override;
  void terminate() override;

  // Properties.
  std::string CommPortSettings() const;
  void setCommPortSettings(std::string settings);
  int16_t CommPort() const;
  void setCommPort(int16_t port);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);
  uint8_t State() const;
  bool Connected() const;
  bool InCalMode() const;
  int16_t DMMCommPort() const;
  void setDMMCommPort(int16_t port);
  uint8_t StartupProgressPct() const;

  // Methods, in DISPID order.
  uint8_t AboutBox();
  uint8_t SetLocale(uint8_t locale);
  uint8_t GetLocale(uint8_t& locale);
  uint8_t Connect();
  uint8_t Disconnect();
  uint8_t StartupUnit(bool bSilentStartup);
  uint8_t EnterCalMode(const std::string& sPassword);
  uint8_t LeaveCalMode();
  uint8_t SetCalPassword(const std::string& sPassword);
  uint8_t GetCalPassword(std::string& sPassword);
  uint8_t ResetCalPassword();
  uint8_t TranslateErrorCode(uint8_t errCode, std::string& sDesc);
  uint8_t CalSelectFunction(uint8_t funcCode);
  uint8_t CalGetFunction(uint8_t& funcCode);
  uint8_t CalSelectTerminals(uint8_t termCode);
  uint8_t CalGetTerminals(uint8_t& termCode);
  uint8_t CalSelectRange(uint8_t rangeCode);
  uint8_t CalGetRange(uint8_t& rangeCode);
  uint8_t CalClearFactorsForFunction(const std::string& sPassword, bool bKeepExistingFactors);
  uint8_t CalSetFactor(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, double fdFactor);
  uint8_t CalGetFactor(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, double& fdFactor);
  uint8_t OptionGetName(uint8_t optCode, std::string& sName);
  uint8_t OptionIsPresent(uint8_t optCode, bool& bPresent);
  uint8_t FunctionGetName(uint8_t funcCode, std::string& sName);
  uint8_t FunctionGetValidTerminals(uint8_t funcCode, std::string& sTerms);
  uint8_t FunctionSetDefaultTerminal(uint8_t funcCode, uint8_t termCode);
  uint8_t FunctionGetDefaultTerminal(uint8_t funcCode, uint8_t& termCode);
  uint8_t FunctionIsTerminalValid(uint8_t funcCode, uint8_t termCode);
  uint8_t TerminalGetName(uint8_t termCode, std::string& sName);
  uint8_t TerminalIsPresent(uint8_t termCode);
  uint8_t TerminalSetFunction(uint8_t termCode, uint8_t funcCode);
  uint8_t TerminalGetFunction(uint8_t termCode, uint8_t& funcCode);
  uint8_t TerminalOff(uint8_t termCode, bool bDisplayRamping);
  uint8_t TerminalsAllOff(bool bDisplayRamping);
  uint8_t TerminalShowState(uint8_t termCode, uint8_t state);
  uint8_t TerminalSetRange(uint8_t termCode, uint8_t rangeCode);
  uint8_t TerminalGetRange(uint8_t termCode, uint8_t& rangeCode);
  uint8_t TerminalSetOutput(uint8_t termCode, double fdOutput, bool bUseRamping,
                            bool bDisplayRamping);
  uint8_t TerminalGetOutput(uint8_t termCode, double& fdOutput);
  uint8_t TerminalSetACFreq(uint8_t termCode, double fdACFreq);
  uint8_t TerminalGetACFreq(uint8_t termCode, double& fdACFreq);
  uint8_t TerminalSetACWaveform(uint8_t termCode, uint8_t acWaveform);
  uint8_t TerminalGetACWaveform(uint8_t termCode, uint8_t& acWaveform);
  uint8_t TerminalSetDutyCycle(uint8_t termCode, double fdDuty);
  uint8_t TerminalGetDutyCycle(uint8_t termCode, double& fdDuty);
  uint8_t TerminalSetAttrib1(uint8_t termCode, double fdAttrib);
  uint8_t TerminalGetAttrib1(uint8_t termCode, double& fdAttrib);
  uint8_t TerminalSetAttrib2(uint8_t termCode, double fdAttrib);
  uint8_t TerminalGetAttrib2(uint8_t termCode, double& fdAttrib);
  uint8_t UseCalFactors(bool bUse);
  bool UsingCalFactors();
  uint8_t SetVSrcDAC(uint8_t vsrcNum, uint8_t ladder, int32_t lDAC);
  uint8_t GetVSrcDAC(uint8_t vsrcNum, uint8_t& ladder, int32_t& lDAC);
  uint8_t SetAResDAC(int32_t lDAC);
  uint8_t GetAResDAC(int32_t& lDAC);
  uint8_t GetTemperature(uint8_t source, double& fdDegC);
  uint8_t SetVSrcCalFactorSubset(uint8_t vsrcNum, uint8_t subset);
  uint8_t GetVSrcCalFactorSubset(uint8_t vsrcNum, uint8_t& subset);
  bool GetOverloadErrorState(uint8_t termCode);
  uint8_t PollError(bool bSuppressErrorEvent);
  uint8_t CalSetRangeCalDate(automation::Date dateCal);
  uint8_t CalGetRangeCalDate(automation::Date& dateCal);

 private:
  // Runs a method in the frame; a design-time refusal becomes the member's automation error.
  uint8_t frame(automation::DispId id, const TraceValues& entry,
                const std::function<uint8_t()>& operation,
                const std::function<TraceValues()>& exit = {});
  bool booleanFrame(automation::DispId id, const TraceValues& entry,
                    const std::function<bool()>& operation);
  // Run-time start: a new notifier for the process, this instance listening, and the driver
  // initialisation.
  void startInstance();

  bool enabled_ = false;
  // Persisted with the host's form but never consulted: the live values are process-wide.
  uint8_t storedState_ = 0;
  bool storedConnected_ = false;
  bool storedInCalMode_ = false;
  uint8_t storedProgress_ = 0;

  std::shared_ptr<CNotifier> notifier_;
  uint64_t subscription_ = 0;
  bool started_ = false;
};

}  // namespace driver
