// The panel's access layer to the instrument (modHW): the only way the output model reaches the
// driver. It adds demo mode (without a connected unit every guarded wrapper skips its driver
// calls and answers 0) and the mapping of the panel-only functions onto driver functions, as the
// function table (function_table.h) gives it: the driver function, the attribute 1 sent after
// selecting, and the output path (the value; 1 / value for conductance, 0 staying 0; the duty
// cycle through TerminalSetDutyCycle; always 10 000 000 for the bandwidth function).
//
// A value that is not a finite number never reaches the driver: hwSetOutput refuses it with the
// driver's "Invalid parameter." (2). A driver call that fails as a call is reported ("modHW" and
// the wrapper's name) and answers kCallFailed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "panel/model/calibrator_tables.h"
#include "panel/model/driver_calls.h"
#include "panel/model/error_report.h"
#include "panel/model/output_state.h"
#include "panel/model/panel_texts.h"
#include "platform/prompts.h"

namespace panel {

// What the program does after the unit start-up.
struct StartResult {
  uint8_t code = 0;         // the last driver answer (0 in demo mode)
  bool endProgram = false;  // the unit could not start: the program must end now
};

// Driver answers the access layer gives meaning to.
enum DriverAnswer : uint8_t {
  kDriverOk = 0,
  kDriverInvalidParameter = 2,
  kDriverOutputCancelled = 28,
  kDriverUserAborted = 61,
  kDriverCalFactorsMissing = 68,
};

class InstrumentAccess {
 public:
  InstrumentAccess(DriverCalls& driver, OutputState& state, const CalibratorTables& tables,
                   const PanelTexts& texts, platform::Prompts& prompts, ErrorReport& report);

  static uint8_t driverFunction(uint8_t panelFunction);
  // Attribute 1 sent after selecting a temperature function.
  static std::optional<uint8_t> attribute1(uint8_t panelFunction);

  // Guarded wrappers.
  uint8_t hwTerminalOff(uint8_t terminal);
  uint8_t hwTerminalsAllOff();
  uint8_t hwSetTerminalFunction(uint8_t terminal, uint8_t panelFunction);
  uint8_t hwSetTerminalRange(uint8_t terminal, uint8_t rangeCode);
  uint8_t hwSetOutput(uint8_t terminal, double value, bool ramping, bool attribGuard);
  double hwGetOutput(uint8_t terminal);
  uint8_t hwSetACFreq(uint8_t terminal, double hz);
  uint8_t hwGetACFreq(uint8_t terminal, double& hz);
  uint8_t hwSetACWaveform(uint8_t terminal, uint8_t waveform);

  // Unguarded: the driver answers these whether the unit is connected or not.
  uint8_t hwSetDefaultTerminal(uint8_t function, uint8_t terminal);
  uint8_t hwGetDefaultTerminal(uint8_t panelFunction);
  uint8_t hwShowTerminalState(uint8_t terminal);
  std::string hwGetTerminalName(uint8_t terminal);

  // Connects (unless `demo`) and starts the unit silently, with the messages the operator sees
  // when that fails; sets gUnitConnected.
  StartResult hwStartUnit(bool demo);

  // Square wave (4) or DC (3) on the amplitude output, from gAmplitudeIsAC.
  void gsApplyAmplitudeWaveform();

 private:
  bool connected() const { return state_.gUnitConnected; }
  // Reports a call that did not go through; passes the answer on.
  uint8_t checked(const char* routine, uint8_t answer);

  DriverCalls& driver_;
  OutputState& state_;
  const CalibratorTables& tables_;
  const PanelTexts& texts_;
  platform::Prompts& prompts_;
  ErrorReport& report_;
};

}  // namespace panel
