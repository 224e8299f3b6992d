// What the panel watches while it runs: the overload indicator blinking in place of the titles,
// and the temperatures with their rate and the High Current board's warning.
#include "tests/panel_app/panel_app_fixture.h"

namespace panel::test {
namespace {

TEST_F(PanelAppTest, AnOverloadBlinksInPlaceOfTheTitles) {
  start(simulated(), {{"frmFuncs", pressIn("btnDCI")}});
  typeOnKeypad("100");
  press(view().btnUnit2);  // mA
  ASSERT_EQ(state().gFunction, 7);
  // The driver reads the board's status before it commands the board again.
  unit().current().setOverload(true);
  press(view().btnDevPlus);
  std::vector<bool> shown;
  for (int i = 0; i < 3; ++i) {
    advance(333);
    shown.push_back(view().lblOverloadError->isVisible());
    EXPECT_EQ(view().lblFunc->isVisible(), !shown.back());
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
  unit().current().setOverload(false);
  press(view().btnDevMinus);
  advance(333);
  EXPECT_FALSE(view().lblOverloadError->isVisible());
  EXPECT_TRUE(view().lblFunc->isVisible());
  EXPECT_TRUE(view().lblRange->isVisible());
}

TEST_F(PanelAppTest, TemperaturesEveryMinuteWithTheHighCurrentWarning) {
  start(simulated(), {{"frmFuncs", pressIn("btnDCI")}});
  EXPECT_EQ(view().lblTempCheck->text(), "30.0°C");
  ModalScript script({{"frmInterlock", pressIn("btnOK")}});
  typeOnKeypad("5");
  press(view().btnUnit3);  // A: the High Current terminals
  EXPECT_TRUE(script.finished());
  ASSERT_EQ(state().gFunction, 9);
  unit().highCurrent().setTemperature(55);
  advance(60000);
  const QString text = view().lblTempCheck->text();
  EXPECT_TRUE(text.startsWith("WARNING HIGH TEMPERATURE!55.0°C (+")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("°C/min)")) << text.toStdString();
  EXPECT_EQ(view().lblTempCheck->palette().color(QPalette::WindowText), QColor(0xFF, 0x20, 0x20));
}

// The warning's sound: three beeps of 500 Hz for 500 ms at every showing of a hot High Current
// board, each minute and each layout, and silence once a sample is back at 50 °C.
TEST_F(PanelAppTest, HighTemperatureBeepsAtEveryShowing) {
  start(simulated(), {{"frmFuncs", pressIn("btnDCI")}});
  std::vector<std::pair<int, uint32_t>> beeps;
  program->controller().setSound([&](int hz, uint32_t ms) { beeps.emplace_back(hz, ms); });
  ModalScript script({{"frmInterlock", pressIn("btnOK")}});
  typeOnKeypad("5");
  press(view().btnUnit3);  // A: the High Current terminals
  EXPECT_TRUE(script.finished());
  ASSERT_EQ(state().gFunction, 9);
  EXPECT_TRUE(beeps.empty());

  unit().highCurrent().setTemperature(55);
  advance(60000);
  const std::vector<std::pair<int, uint32_t>> three(3, {500, 500});
  EXPECT_EQ(beeps, three);
  // A layout shows the temperature, and sounds it again: one as the entry starts, one once
  // the value is out.
  beeps.clear();
  typeOnKeypad("5");
  EXPECT_EQ(beeps, three);
  press(view().btnUnit3);
  EXPECT_EQ(beeps.size(), 6u);

  beeps.clear();
  unit().highCurrent().setTemperature(50);
  advance(60000);
  EXPECT_TRUE(beeps.empty());
  EXPECT_TRUE(view().lblTempCheck->text().startsWith("50.0°C ("))
      << view().lblTempCheck->text().toStdString();
  EXPECT_EQ(view().lblTempCheck->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0));
}

// Without the unit every reading fails: the display keeps the first readings of 0 °C.
TEST_F(PanelAppTest, TemperaturesInDemoModeStayAtZero) {
  writeSettings("[Unit]\nDebug=128\nTEST=2\n");
  AppOptions demo;
  demo.windowed = true;
  start(demo, {{"frmFuncs", pressIn("btnDCV")}});
  EXPECT_EQ(view().lblTempCheck->text(), "00.0°C");
  advance(60000);
  EXPECT_EQ(view().lblTempCheck->text(), "00.0°C (+0.00°C/min)");
}

}  // namespace
}  // namespace panel::test
