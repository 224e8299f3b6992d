// The front panel on a desktop whose locale writes decimals with a comma (German, Russian): the
// decimal key and the readouts show the comma, and the value typed is the value the unit gets.
#include "tests/panel_app/panel_app_fixture.h"
#include "tests/support/scoped_locale.h"

namespace panel::test {
namespace {

class CommaLocaleApp : public PanelAppTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CommaLocaleApp, TenAndAHalfVoltsTypedWithTheComma) {
  TAVIX_SWITCH_LOCALE(locale, GetParam());
  startOnDcVolts();
  EXPECT_EQ(view().btnDecimalPoint->text().toStdString(), ",");
  EXPECT_EQ(view().lblTempCheck->text().toStdString(), "30,0°C");

  typeOnKeyboard("10,5");
  EXPECT_EQ(readout(), "10,5");
  typeOnKeyboard("v");
  EXPECT_EQ(sourceCode(), dacCode(10.5, kScaleDc20V));
  EXPECT_EQ(readout(), "10,500 00 V");

  typeOnKeyboard("10v");
  EXPECT_EQ(sourceCode(), dacCode(10, kScaleDc20V));
  EXPECT_EQ(readout(), "10,000 00 V");

  // The keypad's decimal key, and millivolts.
  typeOnKeypad("2.5");
  EXPECT_EQ(readout(), "2,5");
  press(view().btnUnit2);
  EXPECT_EQ(sourceCode(), dacCode(0.0025, 500));
  EXPECT_EQ(readout(), "2,500 0 mV");
}

INSTANTIATE_TEST_SUITE_P(Locales, CommaLocaleApp, ::testing::ValuesIn(tavix::test::kCommaLocales),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace panel::test
