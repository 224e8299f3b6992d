#include "panel/model/instrument_access.h"

#include <cmath>

#include "panel/model/function_table.h"

namespace panel {
namespace {

constexpr char kModule[] = "modHW";

constexpr double kBandwidthOutput = 10'000'000;
constexpr uint8_t kShowStateMarked = 2;
constexpr uint8_t kWaveformDC = 3, kWaveformSquare = 4;

OutputPath outputPath(uint8_t f) {
  return functionFacts(f).output;
}

}  // namespace

InstrumentAccess::InstrumentAccess(DriverCalls& driver, OutputState& state,
                                   const CalibratorTables& tables, const PanelTexts& texts,
                                   platform::Prompts& prompts, ErrorReport& report)
    : driver_(driver),
      state_(state),
      tables_(tables),
      texts_(texts),
      prompts_(prompts),
      report_(report) {}

uint8_t InstrumentAccess::driverFunction(uint8_t panelFunction) {
  return driverFunctionOf(panelFunction);
}

std::optional<uint8_t> InstrumentAccess::attribute1(uint8_t panelFunction) {
  const uint8_t attribute = functionFacts(panelFunction).attribute1;
  if (attribute == 0) return std::nullopt;
  return attribute;
}

uint8_t InstrumentAccess::checked(const char* routine, uint8_t answer) {
  if (answer == kCallFailed) {
    const automation::Error& e = driver_.lastCallError();
    report_.unexpected(kModule, routine, e.number, e.description);
  }
  return answer;
}

uint8_t InstrumentAccess::hwTerminalOff(uint8_t terminal) {
  if (!connected()) return 0;
  return checked("hwTerminalOff", driver_.TerminalOff(terminal));
}

uint8_t InstrumentAccess::hwTerminalsAllOff() {
  if (!connected()) return 0;
  return checked("hwTerminalsAllOff", driver_.TerminalsAllOff());
}

uint8_t InstrumentAccess::hwSetTerminalFunction(uint8_t terminal, uint8_t panelFunction) {
  if (connected()) {
    checked("hwSetTerminalFunction",
            driver_.TerminalSetFunction(terminal, driverFunction(panelFunction)));
    if (auto attribute = attribute1(panelFunction))
      checked("hwSetTerminalFunction", driver_.TerminalSetAttrib1(terminal, *attribute));
  }
  return hwSetTerminalRange(terminal, tables_.range(panelFunction, 1).RangeCode);
}

uint8_t InstrumentAccess::hwSetTerminalRange(uint8_t terminal, uint8_t rangeCode) {
  uint8_t answer = 0;
  if (connected())
    answer = checked("hwSetTerminalRange", driver_.TerminalSetRange(terminal, rangeCode));
  if (functionFacts(state_.gFunction).has(kFlagAmplitudeWaveform)) gsApplyAmplitudeWaveform();
  return answer;
}

uint8_t InstrumentAccess::hwSetOutput(uint8_t terminal, double value, bool ramping,
                                      bool attribGuard) {
  const OutputPath path = outputPath(state_.gFunction);
  if (path == OutputPath::Bandwidth) value = kBandwidthOutput;
  if (path == OutputPath::Reciprocal && value != 0) value = 1 / value;
  if (!std::isfinite(value)) return kDriverInvalidParameter;
  if (!connected()) return 0;

  // The zeroing output before a range change must not pass through the temperature tables.
  double attribute = 0;
  if (attribGuard) {
    checked("hwSetOutput", driver_.TerminalGetAttrib1(terminal, attribute));
    checked("hwSetOutput", driver_.TerminalSetAttrib1(terminal, 0));
  }
  const uint8_t answer =
      outputPath(state_.gFunction) == OutputPath::DutyCycle
          ? checked("hwSetOutput", driver_.TerminalSetDutyCycle(terminal, value))
          : checked("hwSetOutput", driver_.TerminalSetOutput(terminal, value, ramping));
  if (attribGuard) checked("hwSetOutput", driver_.TerminalSetAttrib1(terminal, attribute));
  return answer;
}

double InstrumentAccess::hwGetOutput(uint8_t terminal) {
  if (!connected()) return 0;
  double value = 0;
  if (outputPath(state_.gFunction) == OutputPath::DutyCycle)
    checked("hwGetOutput", driver_.TerminalGetDutyCycle(terminal, value));
  else
    checked("hwGetOutput", driver_.TerminalGetOutput(terminal, value));
  if (outputPath(state_.gFunction) == OutputPath::Reciprocal && value != 0) value = 1 / value;
  return value;
}

uint8_t InstrumentAccess::hwSetACFreq(uint8_t terminal, double hz) {
  if (!connected()) return 0;
  return checked("hwSetACFreq", driver_.TerminalSetACFreq(terminal, hz));
}

uint8_t InstrumentAccess::hwGetACFreq(uint8_t terminal, double& hz) {
  if (!connected()) return 0;
  return checked("hwGetACFreq", driver_.TerminalGetACFreq(terminal, hz));
}

uint8_t InstrumentAccess::hwSetACWaveform(uint8_t terminal, uint8_t waveform) {
  if (!connected()) return 0;
  return checked("hwSetACWaveform", driver_.TerminalSetACWaveform(terminal, waveform));
}

uint8_t InstrumentAccess::hwSetDefaultTerminal(uint8_t function, uint8_t terminal) {
  return checked("hwSetDefaultTerminal", driver_.FunctionSetDefaultTerminal(function, terminal));
}

uint8_t InstrumentAccess::hwGetDefaultTerminal(uint8_t panelFunction) {
  uint8_t terminal = 0;
  checked("hwGetDefaultTerminal",
          driver_.FunctionGetDefaultTerminal(driverFunction(panelFunction), terminal));
  return terminal;
}

uint8_t InstrumentAccess::hwShowTerminalState(uint8_t terminal) {
  return checked("hwShowTerminalState", driver_.TerminalShowState(terminal, kShowStateMarked));
}

std::string InstrumentAccess::hwGetTerminalName(uint8_t terminal) {
  std::string name;
  checked("hwGetTerminalName", driver_.TerminalGetName(terminal, name));
  return name;
}

StartResult InstrumentAccess::hwStartUnit(bool demo) {
  const std::string title = texts_.gfText(kTextTitle);
  if (!demo) {
    const uint8_t answer = checked("hwStartUnit", driver_.Connect());
    if (answer != 0) {
      state_.gUnitConnected = false;
      prompts_.messageBox(title, texts_.gfText(kTextUnableToConnect),
                          platform::MessageIcon::Critical);
      return {answer, false};
    }
    state_.gUnitConnected = true;
  }
  if (demo) return {0, false};

  const uint8_t answer = checked("hwStartUnit", driver_.StartupUnit(true));
  if (answer == 0) return {0, false};
  if (answer == kDriverCalFactorsMissing) {
    prompts_.messageBox(title, texts_.gfText(kTextCalFactorWarning),
                        platform::MessageIcon::Critical);
    return {answer, false};
  }
  std::string why;
  driver_.TranslateErrorCode(answer, why);
  prompts_.messageBox(
      title,
      texts_.gfText(kTextCouldNotStart) + " " + why + "\r\r" + texts_.gfText(kTextWillCloseDown),
      platform::MessageIcon::Critical);
  return {answer, true};
}

void InstrumentAccess::gsApplyAmplitudeWaveform() {
  hwSetACWaveform(state_.gTerminal, state_.gAmplitudeIsAC ? kWaveformSquare : kWaveformDC);
}

}  // namespace panel
