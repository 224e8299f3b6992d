// The program's start and end: the unit started behind the splash form, 0 V sent on the first
// activation and the function menu opened on the panel; demo mode without a unit; the way out
// by Exit and by a signal, with the close-down sequence only where it belongs.
#include "tests/panel_app/panel_app_fixture.h"

#include <signal.h>

#include "platform/signal_watch.h"

namespace panel::test {
namespace {

TEST_F(PanelAppTest, StartsTheUnitSendsZeroAndOpensTheMenu) {
  start(simulated(), {{"frmFuncs", [](QDialog* menu) {
                         saveScreenshot(menu, "panel_function_menu.png");
                         pressIn("btnDCV")(menu);
                       }}});
  EXPECT_TRUE(state().gUnitConnected);
  EXPECT_EQ(state().gFunction, 1);
  EXPECT_TRUE(state().gOutputReady);
  EXPECT_FALSE(view().picHideScreen->isVisible());
  EXPECT_FALSE(view().lblDemoMode->isVisible());
  EXPECT_EQ(view().lblFunc->text(), "DC Volts");
  EXPECT_TRUE(view().fraNumericKeypad->isVisible());
  EXPECT_EQ(view().btnUnit3->caption(), "V");
  EXPECT_EQ(view().btnAuxModifier->caption(), "+/-");
  EXPECT_EQ(sourceCode(), 0);
  EXPECT_EQ(sourceRange(), kBoardDc20mV);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_NE(activityLog().find("Form_Load\tTavixPlus starting up"), std::string::npos);
}

TEST_F(PanelAppTest, ExitEndsAtOnceWithoutTheCloseDown) {
  start(simulated(), {{"frmFuncs", pressIn("btnExit")}});
  EXPECT_EQ(program->endRequested(), ProgramEnd::Exit);
  EXPECT_EQ(program->exitCode(), 0);
  EXPECT_EQ(quitRequests, 1);
  // Keys do nothing any more.
  QTest::mouseClick(view().btn1, Qt::LeftButton);
  EXPECT_EQ(program->model().readout.digits(), "0");
  EXPECT_EQ(activityLog().find("TavixPlus closing down"), std::string::npos);
}

TEST_F(PanelAppTest, ASignalEndsTheLoopAndTheCloseDownSwitchesEverythingOff) {
  startOnDcVolts();
  typeOnKeypad("10");
  press(view().btnUnit3);
  ASSERT_EQ(sourceCode(), dacCode(10, kScaleDc20V));
  {
    platform::SignalWatch watch(program->environment().loop(),
                                [this](int) { program->requestEnd(ProgramEnd::Signal); });
    ::raise(SIGTERM);
    advance(10);
    EXPECT_EQ(watch.caught(), SIGTERM);
  }
  EXPECT_EQ(program->endRequested(), ProgramEnd::Signal);
  EXPECT_EQ(quitRequests, 1);
  program->unload();
  EXPECT_EQ(sourceCode(), 0);
  EXPECT_FALSE(unit().terminalRelay().anyConnected());
  const std::string log = activityLog();
  EXPECT_NE(log.find("Form_Unload\tTavixPlus closing down"), std::string::npos) << log;
}

struct DemoCase {
  const char* name;
  bool noDemo;
  bool labelShown;
};

class DemoMode : public PanelAppTest, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoMode, AcceptsEveryValueWithoutAUnit) {
  writeSettings("[Unit]\nDebug=128\nTEST=2\n");
  AppOptions options;
  options.windowed = true;
  options.noDemo = GetParam().noDemo;
  start(options, {{"frmFuncs", pressIn("btnDCV")}});
  EXPECT_FALSE(state().gUnitConnected);
  EXPECT_EQ(program->environment().simulatedUnit(), nullptr);
  EXPECT_EQ(view().lblDemoMode->isVisible(), GetParam().labelShown);
  typeOnKeypad("10");
  press(view().btnUnit3);
  EXPECT_EQ(readout(), "10.000 00 V");
  // 45 V still asks, as on a unit.
  ModalScript script({{"frmInterlock", pressIn("btnOK")}});
  typeOnKeypad("45");
  press(view().btnUnit3);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(state().gFunction, 3);
  EXPECT_EQ(readout(), "45.000 0 V");
}

INSTANTIATE_TEST_SUITE_P(PanelApp, DemoMode,
                         ::testing::Values(DemoCase{"LabelShown", false, true},
                                           DemoCase{"NoDemoHidesTheLabel", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel::test
