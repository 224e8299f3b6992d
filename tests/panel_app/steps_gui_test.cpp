// Keys that change the value already output: x10 and /10 with their range check, the sign key,
// and the frequency keys of AC volts.
#include "tests/panel_app/panel_app_fixture.h"

namespace panel::test {
namespace {

TEST_F(PanelAppTest, TimesTenAndDivideTenStepTheOutputWithinItsLimits) {
  startOnDcVolts();
  typeOnKeypad("1");
  press(view().btnUnit3);
  press(view().btnTimesTen);
  EXPECT_EQ(readout(), "10.000 00 V");
  EXPECT_EQ(sourceCode(), dacCode(10, kScaleDc20V));
  typeOnKeyboard("/");
  EXPECT_EQ(readout(), "1.000 000 V");
  press(view().btnAuxModifier);  // +/-
  EXPECT_EQ(readout(), "-1.000 000 V");

  ModalScript script({{"frmInterlock", pressIn("btnOK")}});
  typeOnKeypad("150");
  press(view().btnUnit3);
  ASSERT_TRUE(script.finished());
  ASSERT_EQ(state().gFunction, 3);
  std::string shown;
  lookAfter(100, [&] {
    if (view().lblTavixPlusError->isVisible())
      shown = view().lblTavixPlusError->text().toStdString();
  });
  press(view().btnTimesTen);  // 1500 V is beyond DC volts' 1050 V
  EXPECT_EQ(shown, "Over Range");
  EXPECT_EQ(readout(), "150.000 0 V");
  EXPECT_EQ(sourceCode(), dacCode(150, kScaleHighVolts200));
}

// AC volts at its lowest value: /10 is refused with "Over Range" for 1.5 s and changes nothing;
// the zero key (and Esc) sends that lowest value, since AC volts has no 0.
TEST_F(PanelAppTest, AcVoltsAtItsLowestValue) {
  start(simulated(), {{"frmFuncs", pressIn("btnACV")}});
  Calibrator& cal = program->model().calibrator;
  typeOnKeypad("1");
  press(view().btnUnit2);  // mV
  ASSERT_DOUBLE_EQ(cal.gfGetOutputValue(), 0.001);
  std::string shown;
  lookAfter(1400, [&] {
    if (view().lblTavixPlusError->isVisible())
      shown = view().lblTavixPlusError->text().toStdString();
  });
  press(view().btnDivideTen);
  EXPECT_EQ(shown, "Over Range");
  EXPECT_FALSE(view().lblTavixPlusError->isVisible());
  EXPECT_DOUBLE_EQ(cal.gfGetOutputValue(), 0.001);

  typeOnKeypad("2");
  press(view().btnUnit3);  // V
  ASSERT_DOUBLE_EQ(cal.gfGetOutputValue(), 2);
  press(view().btnDevPlus);
  QTest::keyClick(view().txtFocusTarget, Qt::Key_Escape);
  EXPECT_DOUBLE_EQ(cal.gfGetOutputValue(), 0.001);
  EXPECT_EQ(state().gDevPPM, 0);
  EXPECT_EQ(view().lblDevPercent->text(), "- - -");
}

TEST_F(PanelAppTest, FrequencyKeysOfAcVolts) {
  start(simulated(), {{"frmFuncs", pressIn("btnACV")}});
  EXPECT_EQ(view().lblAuxReadout->text(), "200Hz");
  typeOnKeypad("1");
  press(view().btnUnit3);
  EXPECT_EQ(readout(), "1.000 00 V");
  EXPECT_FALSE(view().btnAuxModifier->isEnabled());
  typeOnKeypad("1");
  press(view().btnAuxModifier2);  // kHz
  EXPECT_EQ(view().lblAuxReadout->text(), "1.00kHz");
  EXPECT_DOUBLE_EQ(unit().acSynthesiser().frequencyHz(), 1000);
  EXPECT_EQ(readout(), "1.000 00 V");
  typeOnKeyboard("50h");  // Hz from the keyboard
  EXPECT_EQ(view().lblAuxReadout->text(), "50Hz");
  EXPECT_DOUBLE_EQ(unit().acSynthesiser().frequencyHz(), 50);
}

}  // namespace
}  // namespace panel::test
