// The plan for setting a value, from the present output and the tables alone: where the output
// goes, what the operator confirms, the range, what is sent, and the values refused.
#include "panel/model/output_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace panel::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The present output.
struct Present {
  uint8_t function, terminal, range;
  double value;
  const char* units;
  int32_t devPPM = 0;
  double acFreq = 200;
  uint8_t baseFunction = 0;  // 0: the present function on the present terminal
  uint8_t baseTerminal = 0;
};

// What the plan says.
struct Expected {
  uint8_t function = 0, terminal = 0;
  bool confirmTerminals = false, confirmLargeStep = false;
  uint8_t range = 0;
  bool movesRange = false;
  double send = 0;
  const char* shownOutput = "";
  std::optional<double> actual = std::nullopt;
};

struct PlanCase {
  const char* name;
  Present from;
  double newValue;
  Expected to;
  Refusal refusal = Refusal::None;
  int16_t result = kNoError;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
  *os << c.name;
}

class Plan : public ::testing::TestWithParam<PlanCase> {
 protected:
  Plan() { tables.build(texts, true); }
  PanelTexts texts;
  CalibratorTables tables;
};

TEST_P(Plan, FromThePresentOutput) {
  const PlanCase& c = GetParam();
  OutputState s;
  s.gFunction = c.from.function;
  s.gTerminal = c.from.terminal;
  s.gRange = c.from.range;
  s.gBaseFunction = c.from.baseFunction ? c.from.baseFunction : c.from.function;
  s.gBaseTerminal = c.from.baseFunction ? c.from.baseTerminal : c.from.terminal;
  s.gOutputValue = c.from.value;
  s.gOutputUnits = c.from.units;
  s.gDevPPM = c.from.devPPM;
  s.gACFreq = c.from.acFreq;
  s.gOutputReady = true;

  const OutputPlan p = planOutput(s, tables, c.newValue);
  EXPECT_EQ(p.refusal, c.refusal);
  EXPECT_EQ(p.result, c.result);
  EXPECT_EQ(p.fault.has_value(), c.result == kError);
  if (c.refusal == Refusal::Untouched || c.refusal == Refusal::AtStart) return;
  EXPECT_EQ(p.function, c.to.function);
  EXPECT_EQ(p.terminal, c.to.terminal);
  EXPECT_EQ(p.confirmTerminals, c.to.confirmTerminals);
  EXPECT_EQ(p.confirmLargeStep, c.to.confirmLargeStep);
  EXPECT_EQ(p.range, c.to.range);
  EXPECT_EQ(p.movesRange, c.to.movesRange);
  EXPECT_DOUBLE_EQ(p.send, c.to.send);
  EXPECT_EQ(p.shownOutput, c.to.shownOutput);
  EXPECT_EQ(p.actual, c.to.actual);
}

using R = Refusal;
constexpr bool Y = true, N = false;

// clang-format off
INSTANTIATE_TEST_SUITE_P(OutputPlan, Plan, ::testing::Values(
  //        present: function, terminal, range, value, units [, ppm, AC Hz, base, base terminal]
  //        plan:    function, terminal, ask terminals, ask step, range, range moves, sent, shown
  //                 [, actual]
  // Voltage: climbing to high volts keeps the terminals and asks nothing below 40 V.
  PlanCase{"ThirtyVoltsMovesToHighVoltsWithoutAsking", {1, 1, 4, 10, "V"}, 30,
           {3, 1, N, N, 1, N, 30, "30V"}},
  PlanCase{"FortyFiveFromThirtyIsALargeStep", {3, 1, 1, 30, "V"}, 45,
           {3, 1, N, Y, 1, N, 45, "45V"}},
  PlanCase{"FortyOneFromFortyIsNoLargeStep", {3, 1, 1, 40, "V"}, 41,
           {3, 1, N, N, 1, N, 41, "41V"}},
  PlanCase{"ZeroNeverAsksAndReturnsToTheBase", {3, 1, 2, 500, "V", 0, 200, 1, 1}, 0,
           {1, 1, N, N, 1, N, 0, "0V"}},
  PlanCase{"ALowerValueTakesTheLowestRangeThatHoldsIt", {1, 1, 4, 10, "V"}, 0.1,
           {1, 1, N, N, 2, Y, 0.1, "100mV"}},
  PlanCase{"TheDeviatedValueIsSent", {1, 1, 4, 10, "V", 100}, 10,
           {1, 1, N, N, 4, N, 10.001, "10V"}},
  PlanCase{"TheDeviationCanMoveTheFunction", {1, 1, 4, 20, "V", 30100}, 21.99,
           {3, 1, N, N, 1, N, 21.99 * 1.0301, "21.99V"}},
  // Current: other terminals are confirmed, and that question covers a large step too.
  PlanCase{"OneAmpMovesToTheHighCurrentTerminals", {7, 1, 4, 100, "mA"}, 1,
           {8, 4, Y, N, 1, N, 1, "1A"}},
  PlanCase{"FiveAmpsAsksOnlyForTheTerminals", {7, 1, 4, 100, "mA"}, 5,
           {9, 4, Y, N, 1, N, 5, "5A"}},
  PlanCase{"ALargeStepOnTheSameTerminals", {9, 4, 1, 3, "A", 0, 200, 7, 1}, 10,
           {9, 4, N, Y, 1, N, 10, "10A"}},
  PlanCase{"BackToTheBaseTerminalsOnANewRange", {9, 4, 1, 5, "A", 0, 200, 7, 1}, 0.1,
           {7, 1, Y, N, 4, Y, 0.1, "100mA"}},
  PlanCase{"ZeroMovesTerminalsWithoutAsking", {8, 4, 1, 1, "A", 0, 200, 7, 1}, 0,
           {7, 1, N, N, 1, N, 0, "0A"}},
  // AC volts: the frequency decides between the normal and the high-frequency function.
  PlanCase{"AcVoltsAbove20kHzMovesToTheHiFreqTerminals", {4, 1, 3, 1, "V", 0, 25000}, 1,
           {32, 10, Y, N, 3, Y, 1, "1V"}},
  PlanCase{"HiFreqAt1kHzReturnsToAcVolts", {32, 10, 4, 3, "V", 0, 1000, 4, 1}, 3,
           {4, 1, Y, N, 4, Y, 3, "3V"}},
  // Temperatures: the range is chosen on the signed value.
  PlanCase{"Pt100MinusOneEightyOnRangeOne", {37, 3, 2, 0, "°C"}, -180,
           {37, 3, N, N, 1, Y, -180, "-180°C"}},
  PlanCase{"Pt100MinusOneHundredOnRangeTwo", {37, 3, 1, -180, "°C"}, -100,
           {37, 3, N, N, 2, Y, -100, "-100°C"}},
  // The scope generators report what they really produce.
  PlanCase{"ScopeFrequencyActualValue", {30, 7, 1, 1, "Hz"}, 0.2,
           {30, 7, N, N, 1, N, 0.2, "0.2Hz", 0.1999237}},
  PlanCase{"TimeMarkerActualValue", {31, 7, 1, 1, "µs"}, 10,
           {31, 7, N, N, 2, Y, 10, "10s", 9.54437}},
  // Refusals.
  PlanCase{"NotANumber", {1, 1, 4, 10, "V"}, kNaN, {}, R::Untouched, kError},
  PlanCase{"Infinite", {1, 1, 4, 10, "V"}, kInf, {}, R::Untouched, kOverRange},
  PlanCase{"BelowWhatCapacitanceShows", {17, 1, 1, 1, "nF"}, 5e-13, {}, R::AtStart, kError},
  PlanCase{"TheDeviatedValueOverflowsInBaseUnits", {1, 1, 4, 10, "V", 99999}, 1.7e308, {},
           R::AtStart, kOverRange},
  PlanCase{"NoRangeAfterTheMoveAndTheQuestion", {3, 1, 1, 100, "V"}, 2000,
           {3, 1, N, Y, 0, N, 2000, "2kV"}, R::NoRange, kOverRange}),
  [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace panel::test
