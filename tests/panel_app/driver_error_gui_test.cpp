// The driver's Error event on the main panel: the table of what each code does in which
// function, and the four kinds of answer on the simulated unit at 10 V DC: an output fault,
// a code the function ignores, lost communication and a board that reset.
#include "tests/panel_app/panel_app_fixture.h"

#include <QAbstractButton>
#include <QLabel>

#include "panel/app/driver_error_actions.h"

namespace panel::test {
namespace {

using K = DriverErrorKind;

struct ActionCase {
  uint8_t code;
  uint8_t function;
  DriverErrorAction action;
};

// Every row, the codes beside each row and the functions of each row's output stages.
TEST(DriverErrorActions, ByCodeAndFunction) {
  const ActionCase cases[] = {
      {3, 8, {K::OutputFault, 2}},   {3, 10, {K::Ignore, 0}},        {32, 19, {K::EndProgram, 0}},
      {33, 1, {K::RestartUnit, 0}},  {41, 1, {K::RestartUnit, 0}},   {42, 3, {K::OutputFault, 5}},
      {42, 22, {K::OutputFault, 5}}, {42, 12, {K::OutputFault, 2}},  {42, 13, {K::Ignore, 0}},
      {43, 13, {K::RestartUnit, 0}}, {53, 1, {K::RestartUnit, 0}},   {54, 1, {K::Ignore, 0}},
      {55, 10, {K::OutputFault, 2}}, {55, 8, {K::Ignore, 0}},        {57, 9, {K::OutputFault, 8}},
      {58, 11, {K::OutputFault, 9}}, {61, 30, {K::OutputFault, 6}},  {62, 6, {K::OutputFault, 7}},
      {62, 1, {K::Ignore, 0}},       {72, 12, {K::OutputFault, 10}}, {72, 7, {K::Ignore, 0}},
      {0, 1, {K::Ignore, 0}},        {2, 8, {K::Ignore, 0}},         {4, 8, {K::Ignore, 0}},
      {31, 1, {K::Ignore, 0}},       {32, 1, {K::EndProgram, 0}},    {42, 6, {K::OutputFault, 5}},
      {42, 1, {K::OutputFault, 2}},  {42, 2, {K::OutputFault, 2}},   {42, 4, {K::OutputFault, 2}},
      {42, 5, {K::OutputFault, 2}},  {42, 7, {K::OutputFault, 2}},   {42, 21, {K::OutputFault, 2}},
      {42, 23, {K::OutputFault, 2}}, {42, 32, {K::OutputFault, 2}},  {42, 24, {K::Ignore, 0}},
      {42, 33, {K::Ignore, 0}},      {55, 7, {K::OutputFault, 2}},   {56, 7, {K::Ignore, 0}},
      {57, 8, {K::OutputFault, 8}},  {57, 7, {K::Ignore, 0}},        {58, 12, {K::OutputFault, 9}},
      {59, 8, {K::Ignore, 0}},       {60, 1, {K::Ignore, 0}},        {61, 13, {K::OutputFault, 6}},
      {62, 3, {K::OutputFault, 7}},  {62, 22, {K::Ignore, 0}},       {63, 1, {K::Ignore, 0}},
      {72, 8, {K::OutputFault, 10}}, {73, 8, {K::Ignore, 0}},        {255, 1, {K::Ignore, 0}},
  };
  for (const ActionCase& c : cases)
    EXPECT_EQ(driverErrorAction(c.code, c.function), c.action)
        << int(c.code) << " in function " << int(c.function);
}

struct EventCase {
  const char* name;
  uint8_t code;
  const char* message;  // a part of the message box's text; nullptr: no box
  const char* status;   // the status text left on the readout; nullptr: none
  bool outputOn;        // 10 V still reaches the source
  ProgramEnd end;
};

class DriverErrorEvent : public PanelAppTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DriverErrorEvent, AtTenVoltsDc) {
  const EventCase& c = GetParam();
  startOnDcVolts();
  typeOnKeypad("10");
  press(view().btnUnit3);
  ASSERT_EQ(sourceCode(), dacCode(10, kScaleDc20V));

  std::string message;
  std::vector<ModalScript::Step> boxes;
  if (c.message) boxes.push_back({"", acceptBox(message)});
  ModalScript script(std::move(boxes));
  program->controller().msHandleDriverError(c.code);
  EXPECT_TRUE(script.finished());
  if (c.message) {
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }

  EXPECT_EQ(program->endRequested(), c.end);
  EXPECT_EQ(view().lblTavixPlusError->isVisible(), c.status != nullptr);
  if (c.status) {
    EXPECT_EQ(view().lblTavixPlusError->text().toStdString(), c.status);
  }
  EXPECT_EQ(sourceCode(), c.outputOn ? dacCode(10, kScaleDc20V) : 0);
  if (c.status) {
    // The output went off: the next value selects the function again.
    // The status stays in place of the readout, which waits for a new entry.
    EXPECT_FALSE(state().gOutputReady);
    EXPECT_EQ(program->model().readout.digits(), "0");
    EXPECT_TRUE(program->model().readout.entryPending());
    typeOnKeypad("2");
    press(view().btnUnit3);
    EXPECT_EQ(sourceCode(), dacCode(2, kScaleDc20V * 10));
  }
}

INSTANTIATE_TEST_SUITE_P(
    PanelApp, DriverErrorEvent,
    ::testing::Values(
        EventCase{"StoppedRampIsAnOutputFault", 61, nullptr, "Aborted", false, ProgramEnd::None},
        EventCase{"HighCurrentFaultIgnoredOnVolts", 3, nullptr, nullptr, true, ProgramEnd::None},
        EventCase{"LostCommsEndsTheProgram", 32, "Comms lost with unit.", nullptr, true,
                  ProgramEnd::CommsLost},
        EventCase{"ABoardResetRestartsTheUnit", 35, "the unit will attempt to restart", nullptr,
                  false, ProgramEnd::None}),
    [](const auto& info) { return std::string(info.param.name); });

// The High Current board's own faults at 5 A DC: each is shown, and the output goes to 0 and
// off; the low-current and high-voltage faults are not this function's.
struct HighCurrentCase {
  uint8_t code;
  const char* status;  // nullptr: ignored
};

class HighCurrentFault : public PanelAppTest,
                         public ::testing::WithParamInterface<HighCurrentCase> {};

TEST_P(HighCurrentFault, AtFiveAmpsDc) {
  const HighCurrentCase& c = GetParam();
  start(simulated(), {{"frmFuncs", pressIn("btnDCI")}});
  ModalScript script({{"frmInterlock", pressIn("btnOK")}});
  typeOnKeypad("5");
  press(view().btnUnit3);
  ASSERT_TRUE(script.finished());
  ASSERT_EQ(state().gFunction, 9);
  ASSERT_TRUE(unit().highCurrent().outputOn());

  program->controller().msHandleDriverError(c.code);
  EXPECT_EQ(view().lblTavixPlusError->isVisible(), c.status != nullptr);
  EXPECT_EQ(state().gOutputReady, c.status == nullptr);
  EXPECT_EQ(unit().highCurrent().outputOn(), c.status == nullptr);
  if (c.status) {
    EXPECT_EQ(view().lblTavixPlusError->text().toStdString(), c.status);
    EXPECT_EQ(sourceCode(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PanelApp, HighCurrentFault,
    ::testing::Values(HighCurrentCase{3, "Output Error"}, HighCurrentCase{42, "Output Error"},
                      HighCurrentCase{57, "Error (PSU-)"}, HighCurrentCase{58, "Error (PSU+)"},
                      HighCurrentCase{72, "Error (HiTemp)"}, HighCurrentCase{55, nullptr},
                      HighCurrentCase{62, nullptr}),
    [](const auto& info) { return std::to_string(info.param.code); });

// The real event: Stop Output pressed while 150 V ramps up in steps of 100 V.
TEST_F(PanelAppTest, StopOutputDuringARampAbortsTheOutput) {
  startOnDcVolts();
  // Looks for the ramp window every few milliseconds of the ramp.
  bool stopped = false;
  platform::EventLoop& loop = program->environment().loop();
  const platform::EventLoop::Id look = loop.every(5, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (stopped || w->objectName() != "frmRamping" || !w->isVisible()) continue;
      if (auto* stop = w->findChild<QAbstractButton*>("cmdStopOutput"); stop && stop->isEnabled()) {
        stop->click();
        stopped = true;
      }
    }
  });
  ModalScript script({{"frmInterlock", pressIn("btnOK")}});
  typeOnKeypad("150");
  press(view().btnUnit3);
  loop.cancel(look);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(view().lblTavixPlusError->text(), "Aborted");
  EXPECT_TRUE(view().lblTavixPlusError->isVisible());
  EXPECT_FALSE(state().gOutputReady);
  EXPECT_FALSE(unit().highVoltage().outputOn());
  EXPECT_EQ(sourceCode(), 0);
  EXPECT_TRUE(program->model().readout.entryPending());
}

}  // namespace
}  // namespace panel::test
