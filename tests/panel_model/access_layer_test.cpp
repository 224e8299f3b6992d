// The access layer on the real driver and the simulated unit: starting the unit and what the
// operator is told, the mapping of the panel's own functions, demo mode, values that never reach
// the driver, and the report of a call that did not go through.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tests/panel_model/model_fixture.h"

namespace panel::test {
namespace {

using automation::DispId;

class AccessLayer : public ModelFixture {
 protected:
  InstrumentAccess& hw() { return model().hw; }
  std::vector<DispId> guardedIds() const {
    std::vector<DispId> out;
    for (DispId id : recorder().ids())
      if (id != kDrvFunctionGetDefaultTerminal && id != kDrvTerminalGetName &&
          id != kDrvTerminalShowState && id != kDrvFunctionSetDefaultTerminal)
        out.push_back(id);
    return out;
  }
  RecordingDispatch& recorder() const {
    return const_cast<AccessLayer*>(this)->ModelFixture::recorder();
  }
};

TEST_F(AccessLayer, StartsTheUnitAndSwitchesEveryTerminalOff) {
  model().fillTextTable();
  const StartResult r = model().runUnitStartup(settingsFile);
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(r.endProgram);
  EXPECT_TRUE(state().gUnitConnected);
  EXPECT_EQ(state().gTerminal, 1);
  EXPECT_EQ(state().gFunction, 1);
  EXPECT_TRUE(messages().empty());
  const std::vector<DispId> expected = {
      kDrvGetLocale,   kDrvFunctionGetDefaultTerminal, kDrvConnect,
      kDrvStartupUnit, kDrvFunctionGetDefaultTerminal, kDrvTerminalsAllOff};
  EXPECT_EQ(recorder().ids(), expected);
  // The silent start-up, with the ramping display left at the driver's default.
  EXPECT_EQ(recorder().callsTo(kDrvStartupUnit)[0].args[0], automation::Variant::boolean(true));
  EXPECT_TRUE(recorder().callsTo(kDrvTerminalsAllOff)[0].args.empty());
  EXPECT_FALSE(host.busy());
}

TEST_F(AccessLayer, DemoModeTriesNoConnectionAndSaysNothing) {
  start(/*demo=*/true);
  EXPECT_FALSE(state().gUnitConnected);
  EXPECT_TRUE(messages().empty());
}

TEST_F(AccessLayer, AnUnreachableUnitLeavesTheProgramInDemoMode) {
  ports.routeToDevice(3, "/nonexistent/tavix-port");
  ASSERT_EQ(model().driver.setCommPort(3), 0);
  const StartResult r = model().runUnitStartup(settingsFile);
  EXPECT_NE(r.code, 0);
  EXPECT_FALSE(r.endProgram);
  EXPECT_FALSE(state().gUnitConnected);
  EXPECT_EQ(messages(), std::vector<std::string>{"Tavix Control App: Unable to connect to Tavix."});
  EXPECT_TRUE(recorder().callsTo(kDrvStartupUnit).empty());
}

TEST_F(AccessLayer, MissingCalibrationFactorsWarnAndTheProgramGoesOn) {
  unit.voltageSource().setCalFactorsMissing(true);
  const StartResult r = model().runUnitStartup(settingsFile);
  EXPECT_EQ(r.code, kDriverCalFactorsMissing);
  EXPECT_FALSE(r.endProgram);
  EXPECT_TRUE(state().gUnitConnected);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "Tavix Control App: WARNING!\r\rThe calibration factors for voltage "
                            "and current outputs have not been initialised. Invalid outputs will "
                            "occur!"});
  EXPECT_EQ(recorder().callsTo(kDrvTerminalsAllOff).size(), 1u);
}

TEST_F(AccessLayer, AMissingBoardIsTheDriversMessageAndTheProgramGoesOn) {
  unit.voltageSource().setSilent(true);
  const StartResult r = model().runUnitStartup(settingsFile);
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(r.endProgram);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("{18}"), std::string::npos) << messages()[0];
}

TEST_F(AccessLayer, AUnitThatCannotStartEndsTheProgram) {
  // The link is proven, then the bus controller stops answering.
  recorder().before = [this](DispId id) {
    if (id == kDrvStartupUnit) unit.controller().cutLink(true);
  };
  const StartResult r = model().runUnitStartup(settingsFile);
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(r.endProgram);
  std::string why;
  model().driver.TranslateErrorCode(r.code, why);
  ASSERT_FALSE(why.empty());
  EXPECT_EQ(messages(),
            std::vector<std::string>{"Tavix Control App: The unit could not start up: " + why +
                                     "\r\rThis application will now close down."});
  // Nothing more is asked of the driver: the program ends.
  EXPECT_TRUE(recorder().callsTo(kDrvTerminalsAllOff).empty());
}

struct SelectionCase {
  uint8_t panelFunction;
  uint8_t terminal;
  uint8_t driverFunction;
  std::optional<double> attribute;
  uint8_t rangeCode;
};

TEST_F(AccessLayer, PanelFunctionsSelectTheirDriverFunctionAttributeAndFirstRange) {
  start();
  const SelectionCase cases[] = {
      {1, 1, 1, {}, 1},    {3, 1, 3, {}, 1},    {13, 1, 13, {}, 1},  {33, 7, 30, {}, 1},
      {34, 7, 30, {}, 2},  {35, 1, 13, {}, 1},  {36, 3, 14, {}, 1},  {37, 3, 28, 1.0, 2},
      {38, 1, 29, 2.0, 1}, {41, 1, 29, 5.0, 1}, {45, 1, 29, 9.0, 1}, {16, 3, 16, {}, 2},
  };
  for (const SelectionCase& c : cases) {
    hw().hwTerminalsAllOff();
    state().gFunction = c.panelFunction;
    EXPECT_EQ(hw().hwGetDefaultTerminal(c.panelFunction), c.terminal) << int(c.panelFunction);
    forget();
    // What counts here is what the panel asks for, not what the driver answers.
    hw().hwSetTerminalFunction(c.terminal, c.panelFunction);
    const auto& calls = recorder().calls;
    ASSERT_EQ(calls.size(), c.attribute ? 3u : 2u) << int(c.panelFunction);
    EXPECT_EQ(calls[0].id, kDrvTerminalSetFunction);
    EXPECT_EQ(argInt(calls[0].args[0]), c.terminal);
    EXPECT_EQ(argInt(calls[0].args[1]), c.driverFunction) << int(c.panelFunction);
    if (c.attribute) {
      EXPECT_EQ(calls[1].id, kDrvTerminalSetAttrib1);
      EXPECT_EQ(argDouble(calls[1].args[1]), *c.attribute) << int(c.panelFunction);
    }
    EXPECT_EQ(calls.back().id, kDrvTerminalSetRange);
    EXPECT_EQ(argInt(calls.back().args[1]), c.rangeCode) << int(c.panelFunction);
  }
}

TEST_F(AccessLayer, AmplitudeRangesBringTheirWaveform) {
  start();
  hw().hwTerminalsAllOff();
  state().gFunction = 21;
  state().gTerminal = 7;
  for (bool ac : {true, false}) {
    state().gAmplitudeIsAC = ac;
    forget();
    // Whatever the driver answers for the range, the waveform follows it.
    hw().hwSetTerminalFunction(7, 21);
    hw().hwTerminalOff(7);
    const auto waveforms = recorder().callsTo(kDrvTerminalSetACWaveform);
    ASSERT_EQ(waveforms.size(), 1u);
    EXPECT_EQ(argInt(waveforms[0].args[1]), ac ? 4 : 3);
  }
}

TEST_F(AccessLayer, ValuesAreAdaptedForThePanelFunctions) {
  start();
  struct Case {
    uint8_t panelFunction;
    double value;
    DispId call;
    double sent;
  };
  const Case cases[] = {
      {35, 0.01, kDrvTerminalSetOutput, 100},     {35, 0, kDrvTerminalSetOutput, 0},
      {36, 0.0001, kDrvTerminalSetOutput, 10000}, {34, 3, kDrvTerminalSetOutput, 10'000'000},
      {33, 25, kDrvTerminalSetDutyCycle, 25},     {1, 1.5, kDrvTerminalSetOutput, 1.5},
  };
  for (const Case& c : cases) {
    hw().hwTerminalsAllOff();
    state().gFunction = c.panelFunction;
    const uint8_t t = hw().hwGetDefaultTerminal(c.panelFunction);
    hw().hwSetTerminalFunction(t, c.panelFunction);
    forget();
    const uint8_t answer = hw().hwSetOutput(t, c.value, true, false);
    if (c.panelFunction == 1) {
      EXPECT_EQ(answer, 0);
    }
    const auto sent = recorder().callsTo(c.call);
    ASSERT_EQ(sent.size(), 1u) << int(c.panelFunction);
    EXPECT_DOUBLE_EQ(argDouble(sent[0].args[1]), c.sent) << int(c.panelFunction);
    if (c.call == kDrvTerminalSetOutput) {
      EXPECT_EQ(sent[0].args.size(), 3u);  // terminal, value, ramping
    }
  }
}

TEST_F(AccessLayer, TheAttributeGuardHoldsTheTableOffDuringAZeroingOutput) {
  start();
  state().gFunction = 41;
  hw().hwSetTerminalFunction(1, 41);
  forget();
  hw().hwSetOutput(1, 0, true, true);
  const std::vector<DispId> expected = {kDrvTerminalGetAttrib1, kDrvTerminalSetAttrib1,
                                        kDrvTerminalSetOutput, kDrvTerminalSetAttrib1};
  EXPECT_EQ(recorder().ids(), expected);
  EXPECT_EQ(argDouble(recorder().calls[1].args[1]), 0);
  EXPECT_EQ(argDouble(recorder().calls[3].args[1]), 5);
}

TEST_F(AccessLayer, ValuesThatAreNoNumbersNeverReachTheDriver) {
  start();
  state().gFunction = 1;
  hw().hwSetTerminalFunction(1, 1);
  forget();
  EXPECT_EQ(hw().hwSetOutput(1, std::nan(""), true, false), kDriverInvalidParameter);
  EXPECT_EQ(hw().hwSetOutput(1, INFINITY, true, false), kDriverInvalidParameter);
  state().gFunction = 35;  // 1 / tiny is no number either
  EXPECT_EQ(hw().hwSetOutput(1, 1e-320, true, false), kDriverInvalidParameter);
  EXPECT_TRUE(recorder().calls.empty());
}

TEST_F(AccessLayer, DemoModeSkipsEveryGuardedCall) {
  start(/*demo=*/true);
  for (uint8_t f : {1, 33, 35, 41}) {
    state().gFunction = f;
    EXPECT_EQ(hw().hwSetTerminalFunction(1, f), 0);
    for (double v : {0.0, 1e6, -5.0, 0.01}) EXPECT_EQ(hw().hwSetOutput(1, v, true, true), 0);
    EXPECT_EQ(hw().hwGetOutput(1), 0);
  }
  EXPECT_EQ(hw().hwSetTerminalRange(1, 3), 0);
  EXPECT_EQ(hw().hwSetACFreq(1, 1000), 0);
  double hz = 123;
  EXPECT_EQ(hw().hwGetACFreq(1, hz), 0);
  EXPECT_EQ(hz, 123);
  EXPECT_EQ(hw().hwSetACWaveform(7, 4), 0);
  EXPECT_EQ(hw().hwTerminalOff(1), 0);
  EXPECT_EQ(hw().hwTerminalsAllOff(), 0);
  EXPECT_TRUE(guardedIds().empty());
  // The unguarded calls still reach the driver.
  EXPECT_EQ(hw().hwGetTerminalName(4), "Hi Current terminals");
  EXPECT_EQ(hw().hwGetDefaultTerminal(41), 1);
}

TEST_F(AccessLayer, ACallThatDoesNotGoThroughIsReported) {
  start();
  recorder().failing[kDrvTerminalOff] = true;
  EXPECT_EQ(hw().hwTerminalOff(1), kCallFailed);
  const std::string description = automation::Error::of(automation::kErrMemberNotFound).description;
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "Tavix Control App: An unexpected error has occurred in function "
                            "hwTerminalOff.\r\rCode: 438: " +
                            description});
  EXPECT_NE(logText().find("2024-05-01T12:00:00\tmodHW\thwTerminalOff\tUnexpected Error\t438\t" +
                           description + "\n"),
            std::string::npos)
      << logText();
}

TEST_F(AccessLayer, TheTextTableFollowsTheDriversLanguage) {
  automation::Args args{automation::Variant(uint8_t{1})};
  automation::Variant result;
  ASSERT_FALSE(control().call(0x60030012, args, &result));  // SetLocale
  model().fillTextTable();
  EXPECT_EQ(model().texts.gfText(0), "{Tavix Control App}");
  recorder().failing[kDrvGetLocale] = true;
  EXPECT_EQ(model().gfGetLanguage(), 0);
  model().fillTextTable();
  EXPECT_EQ(model().texts.gfText(0), "Tavix Control App");
  ASSERT_FALSE(control().call(0x60030012, args = {automation::Variant(uint8_t{0})}, &result));
}

TEST_F(AccessLayer, ErrorReportTextAndLog) {
  ErrorReport& report = model().report;
  report.gsReportError("frmManControl", "Form_Load", "TavixPlus starting up", 0, "");
  EXPECT_TRUE(messages().empty());
  report.gsReportError("frmManControl", "msSetOutput", kUnexpectedError, 6, "Overflow");
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "Tavix Control App: An unexpected error has occurred in function "
                            "msSetOutput.\r\rCode: 6: Overflow"});
  report.gsReportError("", "", "", 0, "");
  report.gsReportError("modCalibrator", "gfSetOutputValue", "two\tfields\rand lines", 3, "x\ny");
  EXPECT_EQ(logText(),
            "2024-05-01T12:00:00\tfrmManControl\tForm_Load\tTavixPlus starting up\t0\t\n"
            "2024-05-01T12:00:00\tfrmManControl\tmsSetOutput\tUnexpected Error\t6\tOverflow\n"
            "2024-05-01T12:00:00\t\t\t\t0\t\n"
            "2024-05-01T12:00:00\tmodCalibrator\tgfSetOutputValue\ttwo fields and lines\t3\tx y\n");

  // A log that cannot be written is ignored.
  ErrorReport unwritable(prompts, model().texts, "/proc/no-such-dir/TavixPlusAct.log");
  unwritable.gsReportError("modHW", "hwStartUnit", kUnexpectedError, 0, "");
}

}  // namespace
}  // namespace panel::test
