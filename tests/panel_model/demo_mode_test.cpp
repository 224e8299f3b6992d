// The output model without a unit: every guarded driver call is skipped and answers 0, so every
// value is accepted; the model's own decisions (ranges, switching, actual values, units) are
// the same as with a unit.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/panel_model/model_fixture.h"

namespace panel::test {
namespace {

using automation::DispId;

class DemoMode : public ModelFixture {
 protected:
  void SetUp() override { start(/*demo=*/true); }
  bool onlyUnguardedCalls() const {
    for (const auto& c : const_cast<DemoMode*>(this)->recorder().calls)
      if (c.id != kDrvFunctionGetDefaultTerminal && c.id != kDrvTerminalGetName &&
          c.id != kDrvTerminalShowState)
        return false;
    return true;
  }
};

struct DemoCase {
  uint8_t select;
  double value;
  uint8_t function, range;
  double shown;
  const char* units;
};

TEST_F(DemoMode, EveryValueIsAccepted) {
  const DemoCase cases[] = {
      {1, 10, 1, 4, 10, "V"},        {1, 30, 3, 1, 30, "V"},        {1, 1000, 3, 2, 1, "kV"},
      {7, 1, 8, 1, 1, "A"},          {7, 15, 9, 1, 15, "A"},        {35, 0.01, 35, 1, 10, "mS"},
      {37, -180, 37, 1, -180, "°C"}, {37, -100, 37, 2, -100, "°C"}, {41, 1000, 41, 2, 1000, "°C"},
      {34, 5, 34, 1, 5, "Hz"},       {33, 50, 33, 1, 50, "%"},      {30, 1, 30, 1, 0.999985, "Hz"},
      {30, 5e6, 30, 2, 5, "MHz"},    {31, 5, 31, 2, 5.0529, "s"},   {31, 1e-6, 31, 1, 1, "µs"},
      {4, 500, 6, 2, 500, "V"},      {24, 100, 24, 1, 100, "MHz"},  {17, 1e-6, 17, 1, 1, "µF"},
  };
  for (const DemoCase& c : cases) {
    select(c.select);
    host.answers.assign(2, true);
    EXPECT_EQ(set(c.value), kNoError) << int(c.select) << " " << c.value;
    EXPECT_EQ(state().gFunction, c.function) << int(c.select) << " " << c.value;
    EXPECT_EQ(state().gRange, c.range) << int(c.select) << " " << c.value;
    EXPECT_NEAR(state().gOutputValue, c.shown, 1e-9) << int(c.select) << " " << c.value;
    EXPECT_EQ(state().gOutputUnits, c.units) << int(c.select) << " " << c.value;
    EXPECT_EQ(model().hw.hwGetOutput(state().gTerminal), 0);
  }
  EXPECT_TRUE(onlyUnguardedCalls());
  // Reading back asks nothing without a unit and keeps the value.
  EXPECT_EQ(cal().gfReadBackOutput(), kNoError);
  EXPECT_EQ(state().gOutputValue, 1);
}

TEST_F(DemoMode, ThePrtRangesAndTheEmptyThird) {
  select(37);
  EXPECT_EQ(set(-180), kNoError);
  EXPECT_EQ(state().gRange, 1);
  EXPECT_EQ(model().tables.range(37, state().gRange).RangeCode, 2);
  EXPECT_EQ(set(-100), kNoError);
  EXPECT_EQ(state().gRange, 2);
  EXPECT_EQ(model().tables.range(37, state().gRange).RangeCode, 3);
  EXPECT_EQ(set(851), kOverRange);
  EXPECT_EQ(state().gRange, 2);
  EXPECT_EQ(state().gOutputValue, -100);
}

TEST_F(DemoMode, SweepStepsByWholeMegahertz) {
  select(24);
  ASSERT_EQ(set(100), kNoError);
  EXPECT_EQ(cal().gfOutputPlusX(10), kNoError);
  EXPECT_EQ(cal().gfGetOutputValue(), 110);
  EXPECT_EQ(cal().gfOutputMinusX(100), kNoError);
  EXPECT_EQ(cal().gfGetOutputValue(), 10);
}

TEST_F(DemoMode, FrequencyAndDutyCycle) {
  select(4);
  EXPECT_EQ(state().gACFreq, 200);
  ASSERT_EQ(set(1), kNoError);
  host.answers = {true};
  cal().gfSetPanelFrequency(25000, "Hz");
  EXPECT_EQ(state().gFunction, 32);
  EXPECT_EQ(state().gTerminal, 10);
  EXPECT_EQ(state().gACFreq, 25000);
  // The high-frequency limit is the present range's: 1 MHz on the 2 V range.
  cal().gfSetPanelFrequency(5e6, "Hz");
  EXPECT_EQ(state().gACFreq, 1e6);

  // AC high volts keeps its frequency in hertz, within 40 Hz to 1 kHz.
  select(4);
  host.answers = {true};
  ASSERT_EQ(set(30), kNoError);
  EXPECT_EQ(state().gFunction, 6);
  cal().gfSetPanelFrequency(5000, "kHz");
  EXPECT_EQ(state().gACFreq, 1000);
  EXPECT_EQ(state().gACFreqUnits, "Hz");

  select(33);
  EXPECT_EQ(state().gDutyFreqValue, 100);
  EXPECT_EQ(state().gDutyFreqUnits, "Hz");
  EXPECT_EQ(cal().gfSetDutyCycleFreq(10000), kNoError);
  EXPECT_EQ(state().gDutyFreqValue, 10);
  EXPECT_EQ(state().gDutyFreqUnits, "kHz");
  EXPECT_EQ(state().gFunction, 33);
  EXPECT_TRUE(onlyUnguardedCalls());
}

}  // namespace
}  // namespace panel::test
