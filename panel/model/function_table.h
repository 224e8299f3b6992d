// The panel's functions, one row each, with every per-function fact the panel acts on: its name,
// units and value limits (the FunctionDef the output model shows), how it reaches the driver,
// how its values are shown, which key page and modifier keys it offers, what its AC frequency
// may be, when a step needs the operator's confirmation, and which board temperature and which
// driver faults belong to it.
//
//   column          meaning                                                 used by
//   name..signed    name, base unit, ranges, unit keys, limits              calibrator_tables
//   driver, attr1   the driver function selected for it, attribute 1 sent   instrument_access
//   output          how its value is sent and read back                     instrument_access
//   base            the function automatic switching returns to             calibrator
//   display         the class of its display prefixes                       unit_conversion
//   acFrequency     the window its AC frequency is clamped into             calibrator
//   confirmAbove    the magnitude from which a large step is confirmed      calibrator
//   page, modifiers the keys below the readout                              main panel
//   temperature     the board temperature shown beside it                   main panel
//   stage           the output stage whose driver faults it reports         main panel
//   zeroOutput      the value its zero key sets, when not 0 or MinValue     value_checks
//   flags           see FunctionFlag
//
// Codes 1 to 32 are the driver's own; 33 to 45 exist only in the panel. Codes 25 to 29 have
// rows without ranges: the panel does not offer them, but what it shows while one is present
// is still decided here. A new function is a new row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace panel {

enum class Function : uint8_t {
  NoFunction = 0,
  DcVolts2Wire = 1,
  DcVolts4Wire = 2,
  DcHighVolts = 3,
  AcVolts2Wire = 4,
  AcVolts4Wire = 5,
  AcHighVolts = 6,
  DcLowCurrent = 7,
  DcCurrent2A = 8,
  DcCurrent20A = 9,
  AcLowCurrent = 10,
  AcCurrent2A = 11,
  AcCurrent20A = 12,
  Resistance2Wire = 13,
  Resistance4Wire = 14,
  ActiveResistance2Wire = 15,
  ActiveResistance4Wire = 16,
  Capacitance = 17,
  Inductance = 18,
  Frequency = 19,
  Period = 20,
  Amplitude = 21,
  AmplitudeHighVolts = 22,
  Amplitude50Ohm = 23,
  GigahertzSweep = 24,
  DmmVoltsResistance = 25,
  DmmCurrent = 26,
  CalDcVolts = 27,
  PrtSimulation = 28,
  ThermocoupleSimulation = 29,
  Frequency100MHz = 30,
  Period100MHz = 31,
  AcVoltsHiFreq = 32,
  DutyCycle = 33,
  Bandwidth = 34,
  Conductance2Wire = 35,
  Conductance4Wire = 36,
  Pt100Simulation = 37,
  ThermocoupleB = 38,
  ThermocoupleE = 39,
  ThermocoupleJ = 40,
  ThermocoupleK = 41,
  ThermocoupleN = 42,
  ThermocoupleR = 43,
  ThermocoupleS = 44,
  ThermocoupleT = 45,
};

constexpr uint8_t code(Function f) {
  return static_cast<uint8_t>(f);
}

// Unit keys: caption = factor to base units, "" where the key is not offered.
struct UnitKeys {
  const char* text1 = "";
  double scale1 = 0;
  const char* text2 = "";
  double scale2 = 0;
  const char* text3 = "";
  double scale3 = 0;
};

// How a function's name is found: a text, the fixed sweep name, or the text followed by the
// high-frequency suffix.
enum class NameFrom : uint8_t { Text, Fixed, HiFreq };

// How a value reaches the driver.
enum class OutputPath : uint8_t {
  Value,       // TerminalSetOutput with the value
  Reciprocal,  // conductance: 1 / value both ways; 0 stays 0
  DutyCycle,   // TerminalSetDutyCycle and TerminalGetDutyCycle
  Bandwidth,   // always the fixed fast-rise frequency
};

// Display prefixes (unit_conversion.h).
enum class DisplayClass { A, B, C, D, E };

// The AC frequency window in hertz of a function with kFlagAcFrequency: a `high` of 0 means the
// present range's MaxACFreq; `forceHz` keeps "Hz" as the units text. Without the flag a
// requested frequency is clamped to 0.
struct AcFrequency {
  double low = 0;
  double high = 0;
  bool forceHz = false;
};

// The groups of keys below the readout.
enum class KeyPage : uint8_t {
  Unchanged,
  Numeric,
  Resistors,
  Capacitors,
  Inductors,
  Amplitude,
  ScopeFrequency,
  ScopePeriod,
  FastRise,
  Conductance,
};

// The numeric page's modifier keys: what the aux key and the x10 and /10 keys do.
enum class ModifierKeys : uint8_t {
  None,           // the aux key keeps its last look and changes the sign
  Polarity,       // "+/-"
  FrequencyKHz,   // "Hz" and "kHz" set the AC frequency
  FrequencyHz,    // "Hz" sets the AC frequency
  Hidden,         // no aux key
  SweepStep,      // the step of x10 and /10 ("+" and "-") in the GHz sweep
  DutyFrequency,  // the signal's frequency: aux 10 kHz, x10 100 Hz, /10 1 kHz
};

// The board temperature shown beside the function.
enum class Temperature : uint8_t { None, VoltageSource, HighCurrent };

// The output stage whose faults the driver's Error event reports for the function.
enum class OutputStage : uint8_t {
  None,
  Source,
  HighVoltage,
  AmplitudeHighVolts,
  LowCurrent,
  HighCurrent
};

enum FunctionFlag : uint16_t {
  kFlagSelectAt200Hz = 1,       // an AC function: selecting it sets the panel frequency to 200 Hz
  kFlagAcFrequency = 2,         // has an AC frequency, sent again after a switch to it
  kFlagFrequencyPerRange = 4,   // the AC frequency is sent again after a range change
  kFlagFrequencyPair = 8,       // crossing 20 kHz moves between AC volts and its hi-freq twin
  kFlagAmplitudeWaveform = 16,  // the amplitude waveform follows every range change
  kFlagNoZeroKey = 32,          // the zero output key is hidden
  kFlagWidePresets = 64,        // its page's optional preset keys are shown
  kFlagReadsBack = 128,         // after zeroing, the output is read back from the driver
  kFlagKeyboardSign = 256,      // "+" and "-" typed on the keyboard set the readout's sign
  kFlagUnitsIgnored = 512,      // a units text is read as base units whatever its prefix
};

struct FunctionFacts {
  Function function = Function::NoFunction;
  NameFrom nameFrom = NameFrom::Text;
  int nameText = 0;
  const char* baseUnit = "";
  uint8_t rangeCount = 0;  // 0: not offered, no FunctionDef
  UnitKeys keys{};
  double minValue = 0;
  double maxValue = 0;
  bool zeroAllowed = false;
  bool signedRanges = false;
  // Conductance 2-wire without nano-siemens: the lowest value then; 0 for the others.
  double minWithoutNano = 0;
  int scopeNameText = 0;                   // 0: no scope name
  Function driver = Function::NoFunction;  // NoFunction: the same code
  uint8_t attribute1 = 0;                  // 0: none sent
  OutputPath output = OutputPath::Value;
  Function base = Function::NoFunction;  // NoFunction: itself
  DisplayClass display = DisplayClass::E;
  AcFrequency acFrequency{};
  double confirmAbove = 0;  // 0: never
  KeyPage page = KeyPage::Numeric;
  ModifierKeys modifiers = ModifierKeys::None;
  Temperature temperature = Temperature::None;
  OutputStage stage = OutputStage::None;
  std::optional<double> zeroOutput = std::nullopt;
  uint16_t flags = 0;

  bool has(FunctionFlag f) const { return (flags & f) != 0; }
};

// The row of a panel function code; codes without a row answer a row of defaults (a numeric
// page, display class E, the code passed to the driver unchanged).
const FunctionFacts& functionFacts(uint8_t code);
inline const FunctionFacts& functionFacts(Function f) {
  return functionFacts(code(f));
}

// Every row, in code order.
std::span<const FunctionFacts> functionRows();

// The driver function a panel code selects; itself unless the row says otherwise.
uint8_t driverFunctionOf(uint8_t panelCode);
// The function automatic switching returns to from `panelCode`.
uint8_t baseFunctionOf(uint8_t panelCode);

}  // namespace panel
