#include "driver/function_model.h"

#include <initializer_list>

#include "driver/code_sets.h"
#include "driver/error_codes.h"

namespace driver {

namespace {

constexpr uint16_t terms(std::initializer_list<int> codes) {
  uint16_t mask = 0;
  for (int t : codes) mask = static_cast<uint16_t>(mask | (1u << t));
  return mask;
}
constexpr uint16_t kAllTerms = terms({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

struct FunctionRow {
  uint8_t code;
  uint16_t textEntry;
  const char* suffix;  // appended to the entry's text in every language
  uint16_t validTerminals;
  uint8_t defaultTerminal;
  uint8_t rangeCount;  // range codes 1..rangeCount
};

// clang-format off
constexpr FunctionRow kFunctions[kFunctionCount] = {
  // code  text  suffix       valid terminals        default  ranges
    {0,   200, "",          kAllTerms,              0,       0},  // No Function
    {1,   201, "",          terms({1}),             1,       4},  // DC Volts (2 wire)
    {2,   202, "",          terms({3}),             3,       4},  // DC Volts (4 wire)
    {3,   204, "",          terms({1}),             1,       2},  // DC High Volts
    {4,   205, "",          terms({1, 2}),          1,       4},  // AC Volts (2 wire)
    {5,   206, "",          terms({3}),             3,       4},  // AC Volts (4 wire)
    {6,   207, "",          terms({1}),             1,       2},  // AC High Volts
    {7,   210, "",          terms({1, 2}),          1,       4},  // DC Low Current
    {8,   211, "",          terms({4}),             4,       1},  // DC 2A Current
    {9,   212, "",          terms({4}),             4,       1},  // DC 20A Current
    {10,  213, "",          terms({1, 2}),          1,       4},  // AC Low Current
    {11,  214, "",          terms({4}),             4,       1},  // AC 2A Current
    {12,  215, "",          terms({4}),             4,       1},  // AC 20A Current
    {13,  220, "",          terms({1, 2}),          1,       1},  // Resistance (2 wire)
    {14,  221, "",          terms({3}),             3,       1},  // Resistance (4 wire)
    {15,  230, "",          terms({1, 2}),          1,       9},  // Active Resistance (2 wire)
    {16,  231, "",          terms({3}),             3,       9},  // Active Resistance (4 wire)
    {17,  240, "",          terms({1, 2, 3}),       1,       1},  // Capacitance
    {18,  241, "",          terms({1, 2, 3}),       1,       1},  // Inductance
    {19,  250, "",          terms({6}),             6,       2},  // Frequency
    {20,  260, "",          terms({6}),             6,       2},  // Period
    {21,  270, "",          terms({7}),             7,       2},  // Amplitude
    {22,  272, "",          terms({7}),             7,       1},  // Amplitude (HV)
    {23,  271, "",          terms({7}),             7,       2},  // Amplitude (50R)
    {24,  280, "",          terms({8}),             8,       1},  // Gigahertz Sweep
    {25,  290, "",          terms({5, 9}),          9,       0},  // DMM (Volts/Resistance)
    {26,  291, "",          terms({9}),             9,       0},  // DMM (Current)
    {27,  300, "",          terms({1}),             1,       4},  // Cal DC Volts
    {28,  301, "",          terms({3}),             3,       9},  // PRT Simulation
    {29,  302, "",          terms({1, 2}),          1,       2},  // Thermocouple sim
    {30,  250, "100MHz",    terms({7}),             7,       2},  // Frequency, 100 MHz board
    {31,  260, "100MHZ",    terms({7}),             7,       2},  // Period, 100 MHz board
    {32,  205, " HI FREQ",  terms({10}),            10,      4},  // AC Volts, AC Hi Freq board
};
// clang-format on
constexpr uint16_t kBusyTextEntry = 390;

struct TerminalRow {
  uint8_t code;
  int textEntry;  // -1: the suffix alone, the same in every language
  const char* suffix;
};

constexpr TerminalRow kTerminals[kTerminalCount + 1] = {
    {0, 400, ""},            // No terminal
    {1, 401, ""},            // Main terminals
    {2, 402, ""},            // Aux terminals
    {3, 403, ""},            // Main and Aux terminals
    {4, 409, ""},            // Hi Current terminals
    {5, 408, " 4"},          // DMM terminals 4
    {6, 405, ""},            // Frequency BNC
    {7, 406, ""},            // Amplitude BNC
    {8, 407, ""},            // Gigahertz Sweep BNC
    {9, 408, ""},            // DMM terminals
    {10, -1, "AC HI FREQ"},  // AC Hi Freq board output
};

// Option code n reads entry 99 + n.
constexpr int kOptionTextBase = 99;

// Function sets as bit masks over the codes 0..32.
using FunctionSet = uint64_t;
constexpr FunctionSet fns(std::initializer_list<int> codes) {
  FunctionSet set = 0;
  for (int f : codes) set |= FunctionSet{1} << f;
  return set;
}
constexpr FunctionSet span(int first, int last) {
  FunctionSet set = 0;
  for (int f = first; f <= last; ++f) set |= FunctionSet{1} << f;
  return set;
}

struct CompatibilityRule {
  FunctionSet existing;  // while one of these runs on a terminal ...
  FunctionSet blocks;    // ... none of these may be selected on another
};

constexpr CompatibilityRule kCompatibilityRules[] = {
    {span(1, 12) | fns({27, 32}), span(1, 12) | fns({21, 22, 23, 27, 32})},
    {fns({13}), fns({14, 15, 16})},
    {fns({14}), fns({13, 15, 16})},
    {fns({15}), fns({13, 14, 16})},
    {fns({16}), fns({13, 14, 15})},
    {fns({17}), fns({18})},
    {fns({18}), fns({17})},
    {fns({19, 20}), fns({21, 22, 23})},
    {fns({21, 22, 23}), span(1, 12) | fns({19, 20, 21, 22, 23, 27, 30, 31, 32})},
    {fns({28}), fns({13, 14, 15, 16})},
    {fns({29}), fns({1, 2, 3, 4}) | span(6, 12) | fns({21, 22, 23, 27, 32})},
    {fns({30, 31}), fns({21, 22, 23})},
};

// blocked[existing] = the new functions it refuses. No function runs on two terminals at once,
// except "No Function".
constexpr std::array<FunctionSet, kFunctionCount> buildBlocked() {
  std::array<FunctionSet, kFunctionCount> blocked{};
  for (int f = 1; f < kFunctionCount; ++f) blocked[f] = FunctionSet{1} << f;
  for (const CompatibilityRule& rule : kCompatibilityRules) {
    for (int f = 0; f < kFunctionCount; ++f) {
      if (rule.existing & (FunctionSet{1} << f)) blocked[f] |= rule.blocks;
    }
  }
  return blocked;
}
constexpr std::array<FunctionSet, kFunctionCount> kBlocked = buildBlocked();

const FunctionRow* rowOf(uint8_t funcCode) {
  return funcCode < kFunctionCount ? &kFunctions[funcCode] : nullptr;
}

bool validTerminalCode(uint8_t termCode) {
  return termCode >= 1 && termCode <= kTerminalCount;
}

bool validOptionCode(uint8_t optCode) {
  return optCode >= 1 && optCode <= kOptionCount;
}

}  // namespace

bool IsFunctionValid(uint8_t funcCode) {
  return funcCode < kFunctionCount || funcCode == kFunctionBusy;
}

uint8_t FunctionRangeCount(uint8_t funcCode) {
  const FunctionRow* row = rowOf(funcCode);
  return row ? row->rangeCount : 0;
}

uint8_t IsRangeValid(uint8_t funcCode, uint8_t rangeCode) {
  return rangeCode >= 1 && rangeCode <= FunctionRangeCount(funcCode) ? kErrNone
                                                                     : kErrInvalidForFunction;
}

bool AreFunctionsCompatible(uint8_t newFunc, uint8_t existingFunc) {
  if (newFunc >= kFunctionCount || existingFunc >= kFunctionCount) return true;
  return (kBlocked[existingFunc] & (FunctionSet{1} << newFunc)) == 0;
}

uint8_t BuiltInDefaultTerminal(uint8_t funcCode) {
  const FunctionRow* row = rowOf(funcCode);
  return row ? row->defaultTerminal : 0;
}

uint8_t CheckACWaveform(uint8_t funcCode, uint8_t waveform) {
  if (isOneOf(funcCode, {4, 5, 6, 10, 11, 12})) {
    return waveform == 1 || waveform == 2 ? kErrNone : kErrInvalidACWaveform;
  }
  if (isOneOf(funcCode, {21, 22, 23})) {
    return waveform == 3 || waveform == 4 ? kErrNone : kErrInvalidParameter;
  }
  return kErrInvalidForFunction;
}

std::optional<FrequencyWindow> ACFrequencyWindow(uint8_t funcCode, uint8_t rangeCode) {
  switch (funcCode) {
    case 4:
    case 5:
      return FrequencyWindow{10, 20000};
    case 6:
      return FrequencyWindow{40, 1000};
    case 10:
      return FrequencyWindow{10, 1000};
    case 11:
    case 12:
      return FrequencyWindow{20, 500};
    case 32:
      // Only the top range of the high-frequency board reaches 1 MHz.
      return FrequencyWindow{10, rangeCode == 3 ? 1000000.0 : 100000.0};
    default:
      return std::nullopt;
  }
}

RampRule RampRuleFor(uint8_t funcCode) {
  if (isOneOf(funcCode, {3, 6, 22})) return {RampKind::HighVoltage, 100};
  if (isOneOf(funcCode, {8, 9, 11, 12})) return {RampKind::HighCurrent, 10};
  return {};
}

bool ClampsNegativeToZero(uint8_t funcCode) {
  return isOneOf(funcCode, {4, 5, 6, 10, 11, 12, 15, 16, 21, 22, 23, 32});
}

bool IsVoltageSourceFunction(uint8_t funcCode) {
  return (funcCode >= 1 && funcCode <= 12) || isOneOf(funcCode, {21, 22, 23, 27});
}

bool IsResistanceCalFunction(uint8_t funcCode) {
  return funcCode == 15 || funcCode == 16;
}

FunctionModel::FunctionModel() {
  reset();
}

void FunctionModel::reset() {
  for (uint8_t f = 0; f < kFunctionCount; ++f) defaults_[f] = kFunctions[f].defaultTerminal;
  setAllTerminalsPresent(true);
  for (uint8_t o = 1; o <= kOptionCount; ++o) optionPresent_[o] = true;
}

uint8_t FunctionModel::OptionGetName(const TextTable& texts, uint8_t locale, uint8_t optCode,
                                     std::string& sName) const {
  if (!validOptionCode(optCode)) return kErrInvalidOption;
  sName = texts.text(locale, kOptionTextBase + optCode);
  return kErrNone;
}

uint8_t FunctionModel::OptionIsPresent(uint8_t optCode, bool& bPresent) const {
  if (!validOptionCode(optCode)) return kErrInvalidOption;
  bPresent = optionPresent_[optCode];
  return kErrNone;
}

uint8_t FunctionModel::FunctionGetName(const TextTable& texts, uint8_t locale, uint8_t funcCode,
                                       std::string& sName) const {
  if (funcCode == kFunctionBusy) {
    sName = texts.text(locale, kBusyTextEntry);
    return kErrNone;
  }
  const FunctionRow* row = rowOf(funcCode);
  if (!row) return kErrInvalidFunction;
  sName = texts.text(locale, row->textEntry) + row->suffix;
  return kErrNone;
}

uint8_t FunctionModel::FunctionGetValidTerminals(uint8_t funcCode, std::string& sTerms) const {
  sTerms.clear();
  if (!rowOf(funcCode)) return kErrInvalidFunction;
  for (uint8_t t = 1; t <= kTerminalCount; ++t) {
    if (FunctionIsTerminalValid(funcCode, t) != kErrNone) continue;
    if (!sTerms.empty()) sTerms += ',';
    sTerms += std::to_string(t);
  }
  return kErrNone;
}

uint8_t FunctionModel::FunctionSetDefaultTerminal(uint8_t funcCode, uint8_t termCode) {
  uint8_t rc = FunctionIsTerminalValid(funcCode, termCode);
  if (rc == kErrNone) defaults_[funcCode] = termCode;
  return rc;
}

uint8_t FunctionModel::FunctionGetDefaultTerminal(uint8_t funcCode, uint8_t& termCode) const {
  if (!rowOf(funcCode)) return kErrInvalidFunction;
  termCode = defaults_[funcCode];
  return kErrNone;
}

// "Busy" passes the function-code test elsewhere but has no row here, so it is refused as an
// invalid function rather than read past the table.
uint8_t FunctionModel::FunctionIsTerminalValid(uint8_t funcCode, uint8_t termCode) const {
  const FunctionRow* row = rowOf(funcCode);
  if (!row) return kErrInvalidFunction;
  if (TerminalIsPresent(termCode) != kErrNone) return kErrInvalidTerminal;
  if ((row->validTerminals & (1u << termCode)) == 0) return kErrInvalidForFunction;
  return kErrNone;
}

uint8_t FunctionModel::TerminalGetName(const TextTable& texts, uint8_t locale, uint8_t termCode,
                                       std::string& sName) const {
  if (termCode > kTerminalCount) return kErrInvalidTerminal;
  const TerminalRow& row = kTerminals[termCode];
  sName =
      row.textEntry < 0 ? std::string(row.suffix) : texts.text(locale, row.textEntry) + row.suffix;
  return kErrNone;
}

uint8_t FunctionModel::TerminalIsPresent(uint8_t termCode) const {
  return validTerminalCode(termCode) && terminalPresent_[termCode] ? kErrNone : kErrInvalidTerminal;
}

void FunctionModel::setTerminalPresent(uint8_t termCode, bool present) {
  if (validTerminalCode(termCode)) terminalPresent_[termCode] = present;
}

void FunctionModel::setAllTerminalsPresent(bool present) {
  for (uint8_t t = 1; t <= kTerminalCount; ++t) terminalPresent_[t] = present;
}

void FunctionModel::setOptionPresent(uint8_t optCode, bool present) {
  if (validOptionCode(optCode)) optionPresent_[optCode] = present;
}

}  // namespace driver
