// The meter's SCPI command set as the control uses it: each method is a fixed sequence of
// command lines, pauses, answers read back and checks of those answers.
//
//   configure   CONFigure:<function>, CONFigure?            -> "VOLT +1.000000E+01,+3.000000E-06"
//               <prefix>RANGe MIN|MAX|<v>, <prefix>RANGe:AUTO ON
//               <prefix>RESolution MIN|MAX|<v>, CONF:FREQuency MAX,<res>
//               <prefix>NPLC <v>
//   reading     TRIGger:SOURce IMMediate, READ?              -> "+1.23450000E+00"
//   statistics  CALCulate:FUNCtion AVERage|NULL, CALCulate:FUNCtion?  -> AVER | NULL
//               CALCulate:STATe ON|OFF, CALCulate:STATe?     -> 0 | 1
//               CALCulate:AVERage:MINimum?|MAXimum?, CALCulate:NULL:OFFSet <v>
//   system      *RST, *CLS, *IDN?, SYSTem:REMote|LOCal|BEEPer, SYSTem:BEEPer:STATe ON|OFF,
//               SYSTEM:ERRor?                                -> +0,"No error"
//               DISPlay:TEXT "<message>"
//   calibration CALibration:SECure:STATe OFF|ON,<code>, CALibration:SECure:STATe? -> 0 | 1
//               CALibration:STRing "<message>", CALibration:STRing? -> "<message>"
//               CALibration:VALue <v>, CALibration:VALue?, CALibration?
//
// While the control is disabled every line and answer succeeds without traffic, so checks of
// answers pass and readings read as 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dmm/dmm_errors.h"
#include "dmm/dmm_state.h"
#include "dmm/serial_transport.h"

namespace dmm {

class ScpiCommands {
 public:
  ScpiCommands(DmmState& state, SerialTransport& transport)
      : state_(state), transport_(transport) {}

  // Measuring function, range, resolution, integration time.
  DMMErrs SetFunction(int32_t functionCode);
  DMMErrs SetResolution(int32_t resOpt, double resVal);
  DMMErrs SetRange(int32_t rangeOpt, double rangeVal);
  DMMErrs SetIntegrationTime(double nplCycles);

  // Readings, statistics and null.
  DMMErrs TakeReading(double& reading);
  DMMErrs TakeReadingDontWait();
  // The answer to a pending asynchronous reading, once data has arrived: false when it did not
  // come complete (nothing is to be reported then).
  bool collectPendingReading(double* reading);
  DMMErrs SetReadingMode(int32_t mode);
  DMMErrs SetNull(bool on);

  // Reset, remote control, display, errors.
  DMMErrs InitialiseDMM();
  DMMErrs ResetDMM();
  DMMErrs ClearDMMErrors();
  DMMErrs ModeLocal();
  DMMErrs ModeRemote();
  DMMErrs Beep();
  DMMErrs SetBeeper(bool on);
  DMMErrs ShowMessage(const std::string& message);
  DMMErrs CommCheck();
  DMMErrs GetDMMError(std::string& error);

  // The meter's own calibration.
  DMMErrs AllowCalibration(bool allow, const std::string& securityCode);
  DMMErrs StoreCalibrationMessage(const std::string& message);
  DMMErrs PerformCalibration(double calValue);
  DMMErrs RetrieveCalibrationMessage(std::string& message);

 private:
  bool typeOk() const { return state_.supportedType(); }
  // Answers are checked only while the control talks to a meter.
  bool talking() const { return state_.enabled; }
  DMMErrs send(std::string_view line) { return transport_.send(line, true); }
  // Sends a query and reads its answer.
  DMMErrs query(std::string_view line, std::string& answer);
  DMMErrs sendOne(std::string_view line);
  // *RST and *CLS with their pauses, from an unknown function; the pause after *CLS differs.
  DMMErrs resetAndClear(uint32_t afterClearMs);
  void pause(uint32_t ms) { transport_.pause(ms); }
  // The reading in an answer (0 while the control is disabled).
  DMMErrs toReading(const std::string& answer, double& reading) const;

  DmmState& state_;
  SerialTransport& transport_;
};

}  // namespace dmm
