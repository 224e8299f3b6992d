// KVTavixPlus, the instrument driver control (ProgID "PrjKVTavixPlus.KVTavixPlus"): eight
// properties, the exported methods with their published DISPIDs, and the events Error
// (DISPID 1) and OnDebug (DISPID 2) re-raised from the process's notifier.
//
// An instance holds only its user-mode flag, its persisted property values and its
// subscription to the notifier; the unit's state is process-wide (DriverState). The methods are
// rows of the control's dispatch table, each binding its operation directly; every one runs in
// the method frame (method_frame.h), which traces it and makes its pre-check. Hosts, tests and
// tools call them late-bound (automation/typed_call.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/control.h"
#include "driver/notifier.h"

namespace driver {

inline constexpr const char* kProgId = "PrjKVTavixPlus.KVTavixPlus";

// The published DISPIDs.
enum MethodDispId : automation::DispId {
  kDispAboutBox = 0x60030011,
  kDispSetLocale = 0x60030012,
  kDispGetLocale = 0x60030013,
  kDispConnect = 0x60030014,
  kDispDisconnect = 0x60030015,
  kDispStartupUnit = 0x60030016,
  kDispEnterCalMode = 0x60030017,
  kDispLeaveCalMode = 0x60030018,
  kDispSetCalPassword = 0x60030019,
  kDispGetCalPassword = 0x6003001a,
  kDispResetCalPassword = 0x6003001b,
  kDispTranslateErrorCode = 0x6003001c,
  kDispCalSelectFunction = 0x6003001d,
  kDispCalGetFunction = 0x6003001e,
  kDispCalSelectTerminals = 0x6003001f,
  kDispCalGetTerminals = 0x60030020,
  kDispCalSelectRange = 0x60030021,
  kDispCalGetRange = 0x60030022,
  kDispCalClearFactorsForFunction = 0x60030023,
  kDispCalSetFactor = 0x60030024,
  kDispCalGetFactor = 0x60030025,
  kDispOptionGetName = 0x60030026,
  kDispOptionIsPresent = 0x60030027,
  kDispFunctionGetName = 0x60030028,
  kDispFunctionGetValidTerminals = 0x60030029,
  kDispFunctionSetDefaultTerminal = 0x6003002a,
  kDispFunctionGetDefaultTerminal = 0x6003002b,
  kDispFunctionIsTerminalValid = 0x6003002c,
  kDispTerminalGetName = 0x6003002d,
  kDispTerminalIsPresent = 0x6003002e,
  kDispTerminalSetFunction = 0x6003002f,
  kDispTerminalGetFunction = 0x60030030,
  kDispTerminalOff = 0x60030031,
  kDispTerminalsAllOff = 0x60030032,
  kDispTerminalShowState = 0x60030033,
  kDispTerminalSetRange = 0x60030034,
  kDispTerminalGetRange = 0x60030035,
  kDispTerminalSetOutput = 0x60030036,
  kDispTerminalGetOutput = 0x60030037,
  kDispTerminalSetACFreq = 0x60030038,
  kDispTerminalGetACFreq = 0x60030039,
  kDispTerminalSetACWaveform = 0x6003003a,
  kDispTerminalGetACWaveform = 0x6003003b,
  kDispTerminalSetDutyCycle = 0x6003003c,
  kDispTerminalGetDutyCycle = 0x6003003d,
  kDispTerminalSetAttrib1 = 0x6003003e,
  kDispTerminalGetAttrib1 = 0x6003003f,
  kDispTerminalSetAttrib2 = 0x60030040,
  kDispTerminalGetAttrib2 = 0x60030041,
  kDispUseCalFactors = 0x60030042,
  kDispUsingCalFactors = 0x60030043,
  kDispSetVSrcDAC = 0x60030044,
  kDispGetVSrcDAC = 0x60030045,
  kDispSetAResDAC = 0x60030046,
  kDispGetAResDAC = 0x60030047,
  kDispGetTemperature = 0x60030048,
  kDispSetVSrcCalFactorSubset = 0x6003004b,
  kDispGetVSrcCalFactorSubset = 0x6003004c,
  kDispGetOverloadErrorState = 0x6003004d,
  kDispPollError = 0x6003004e,
  kDispCalSetRangeCalDate = 0x6003004f,
  kDispCalGetRangeCalDate = 0x60030050,
};

enum PropertyDispId : automation::DispId {
  kDispStartupProgressPct = 0x68030000,
  kDispDMMCommPort = 0x68030001,
  kDispInCalMode = 0x68030002,
  kDispConnected = 0x68030003,
  kDispState = 0x68030004,
  kDispEnabled = 0x68030005,
  kDispCommPort = 0x68030006,
  kDispCommPortSettings = 0x68030007,
};

class KVTavixPlus final : public automation::TabledControl<KVTavixPlus> {
 public:
  using TabledControl::TabledControl;

  static const automation::MemberTable<KVTavixPlus>& members();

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

 private:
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
