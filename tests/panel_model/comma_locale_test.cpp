// The panel's model on a desktop whose locale writes decimals with a comma (German, Russian):
// the separator typed and shown is the user's, and what reaches the unit is the value typed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "panel/model/value_checks.h"
#include "tests/panel_model/model_fixture.h"
#include "tests/support/scoped_locale.h"

namespace panel::test {
namespace {

constexpr double kScaleDc20V = 0.5, kScaleHighVolts200 = 0.05;

class CommaLocale : public ModelFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Types on the readout as the keypad does: digits, "," for the decimal key; then the unit
  // key's factor sends the entry as the panel does.
  int16_t typeAndSend(const std::string& keys, double factor = 1) {
    Readout& r = model().readout;
    for (char k : keys) {
      if (k == ',')
        r.msAddDecimalPointToReadout();
      else
        r.msAddDigitToReadout(k);
    }
    const CheckedValue checked =
        checkTypedValue(r.typedValue(factor), model().tables.function(state().gFunction));
    if (checked.result != kNoError) return checked.result;
    bool changed = false;
    host.answers.assign(4, true);
    const int16_t result = cal().gfSetOutputValue(checked.value, changed);
    host.answers.clear();
    if (result == kNoError) {
      r.endEntry();
      r.msShowPresentOutput(state(), model().tables, true);
    }
    return result;
  }
};

TEST_P(CommaLocale, TypedValuesReachTheUnitAndTheReadoutShowsThem) {
  TAVIX_SWITCH_LOCALE(locale, GetParam());
  start();
  model().readDecimalSeparator();
  ASSERT_EQ(model().decimalSeparator(), ",");
  select(1);  // DC Volts
  model().readout.endEntry();

  EXPECT_EQ(typeAndSend("10,5"), kNoError);
  EXPECT_EQ(sourceCode(), std::llround(10.5 * kScaleDc20V * 1e6));
  EXPECT_DOUBLE_EQ(state().gOutputValue, 10.5);
  EXPECT_EQ(model().readout.caption(state()), "10,500 00 V");

  EXPECT_EQ(typeAndSend("10"), kNoError);
  EXPECT_EQ(sourceCode(), std::llround(10 * kScaleDc20V * 1e6));
  EXPECT_EQ(model().readout.caption(state()), "10,000 00 V");

  // Millivolts: 2,5 mV is 0,0025 V.
  EXPECT_EQ(typeAndSend("2,5", 0.001), kNoError);
  EXPECT_EQ(state().gOutputUnits, "mV");
  EXPECT_EQ(model().readout.caption(state()), "2,500 0 mV");
  EXPECT_EQ(model().readout.devPercentText(100), "+0,010%");

  // A higher voltage, asked for with its own confirmation text.
  select(3);  // DC High Volts
  model().readout.endEntry();
  EXPECT_EQ(typeAndSend("150,5"), kNoError);
  EXPECT_EQ(sourceCode(), std::llround(150.5 * kScaleHighVolts200 * 1e6));
  EXPECT_EQ(model().readout.caption(state()), "150,500 0 V");
  ASSERT_FALSE(host.asked.empty());
  EXPECT_EQ(host.asked.back().mSOutput, "150,5V");
}

INSTANTIATE_TEST_SUITE_P(Locales, CommaLocale, ::testing::ValuesIn(tavix::test::kCommaLocales),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace panel::test
