// Start-up and shutdown of the whole simulated unit.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/bexa_channel.h"
#include "tests/driver/unit_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

class UnitStartup : public UnitFixture {
 protected:
  std::string translated(KVTavixPlus& d, uint8_t code) {
    std::string s;
    call(d, kDispTranslateErrorCode, code, s);
    return s;
  }
};

TEST_F(UnitStartup, WithoutALinkAnswers15AndShowsNoMessage) {
  KVTavixPlus& d = makeDriver();
  EXPECT_EQ(call(d, kDispStartupUnit, false), 15);
  EXPECT_EQ(d.State(), 0);
  EXPECT_TRUE(messageBoxes().empty());
  ASSERT_EQ(prompts.progressWindows.size(), 1u);
  EXPECT_TRUE(prompts.progressWindows[0].closed);
}

TEST_F(UnitStartup, ProgressAsTheFormAndAHostTimerSeeIt) {
  KVTavixPlus& d = connected();
  std::set<int> seenByTimer;
  const auto timer = loop.every(1, [&] { seenByTimer.insert(d.StartupProgressPct()); });
  EXPECT_EQ(call(d, kDispStartupUnit, false), 0);
  loop.cancel(timer);
  EXPECT_EQ(d.State(), 2);
  EXPECT_TRUE(messageBoxes().empty());
  ASSERT_EQ(prompts.progressWindows.size(), 1u);
  const auto& form = prompts.progressWindows[0];
  EXPECT_EQ(form.label, "Tavix is starting up...");
  EXPECT_EQ(form.progress, (std::vector<double>{0, 0, 7, 14, 21, 29, 36, 43, 50, 57, 64, 71, 79, 86,
                                                93, 100, 100}));
  EXPECT_TRUE(form.closed);
  // A timer sees the values that last while time passes; the last board's is followed at once
  // by the end when no terminal has anything to switch off.
  const std::set<int> steps = {0, 7, 14, 21, 29, 36, 43, 50, 57, 64, 71, 79, 86, 93, 100};
  for (int pct : seenByTimer) EXPECT_TRUE(steps.count(pct)) << pct;
  for (int pct : {7, 14, 21, 29, 36, 43, 50, 57, 64, 71, 79, 86, 100})
    EXPECT_TRUE(seenByTimer.count(pct)) << pct;
}

TEST_F(UnitStartup, LampTestLightsTheLampsInTurnThenPutsThemOut) {
  KVTavixPlus& d = connected();
  ASSERT_EQ(call(d, kDispStartupUnit, true), 0);
  std::vector<std::pair<int, int>> lamps;  // relay group, state
  for (const auto& c : unit.terminalRelay().commands())
    if (c.code == sim::TerminalRelayBoard::kLamp) lamps.push_back({c.params[0], c.params[1]});
  // Seven terminals; a lamp of the four-wire DMM pair is also lit on its partner group.
  ASSERT_GE(lamps.size(), 14u);
  ASSERT_EQ(lamps.size() % 2, 0u);
  const size_t half = lamps.size() / 2;
  for (size_t i = 0; i < half; ++i) {
    EXPECT_EQ(lamps[i].second, 1);
    EXPECT_EQ(lamps[i + half].second, 0);
    EXPECT_EQ(lamps[i + half].first, lamps[i].first);
  }
  for (uint8_t g = 0; g < sim::TerminalRelayBoard::kGroups; ++g)
    EXPECT_EQ(unit.terminalRelay().lamp(g), 0);
  // Silent start-up shows no progress form.
  EXPECT_TRUE(prompts.progressWindows.empty());
}

TEST_F(UnitStartup, AMissingBoardIsListedButTheUnitRuns) {
  unit.matrix().setAbsent(true);
  KVTavixPlus& d = connected();
  EXPECT_EQ(call(d, kDispStartupUnit, true), 0);  // the list is shown even on a silent start-up
  EXPECT_EQ(d.State(), 2);
  EXPECT_EQ(messageBoxes(), std::vector<std::string>{"Tavix: " + translated(d, 25) + "\r"});
  EXPECT_NE(translated(d, 25).find("{25}"), std::string::npos);
}

TEST_F(UnitStartup, TestAndPelorKeysDecideTheMessageBox) {
  struct Case {
    const char* unitKeys;
    bool matrixMissing;
    std::vector<std::string> boxes;  // with "{25}" standing for the matrix text
  };
  const std::vector<Case> cases = {
      {"Test=1\n", false, {"Tavix: Running in Test Mode"}},
      {"Test=1\n", true, {"Tavix: {25}\r\rRunning in Test Mode"}},
      {"Test=1\nPelor=1\n", true, {}},
      {"Pelor=1\n", true, {"Pelor: {25}\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitKeys);
    unit.matrix().setAbsent(c.matrixMissing);
    writeSettings(std::string("[Unit]\nDebug=128\n") + c.unitKeys);
    KVTavixPlus& d = makeDriver();
    ASSERT_EQ(call(d, kDispConnect), 0);
    prompts.shown.clear();
    EXPECT_EQ(call(d, kDispStartupUnit, true), 0);
    std::vector<std::string> expected;
    for (std::string box : c.boxes) {
      if (auto at = box.find("{25}"); at != std::string::npos)
        box.replace(at, 4, translated(d, 25));
      expected.push_back(box);
    }
    EXPECT_EQ(messageBoxes(), expected);
    call(d, kDispDisconnect);
  }
}

TEST_F(UnitStartup, UninitialisedCalibrationFactorsLeaveTheUnitRunningWith68) {
  unit.voltageSource().setCalFactorsMissing(true);
  KVTavixPlus& d = connected();
  EXPECT_EQ(call(d, kDispStartupUnit, false), 68);
  EXPECT_EQ(d.State(), 2);
  EXPECT_EQ(messageBoxes(), std::vector<std::string>{"Tavix: " + translated(d, 68)});

  prompts.shown.clear();
  EXPECT_EQ(call(d, kDispStartupUnit, true), 68);
  EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(UnitStartup, ABusThatCannotBeResetStopsTheUnit) {
  KVTavixPlus& d = connected();
  unit.controller().cutLink(true);
  const int64_t start = clock.nowUs();
  EXPECT_EQ(call(d, kDispStartupUnit, true), 9);
  EXPECT_EQ(d.State(), 0);
  EXPECT_LT(elapsedSeconds(start), 10);
  for (uint8_t t = 1; t <= 10; ++t) EXPECT_EQ(driverState().terminals[t].function, 0);
}

TEST_F(UnitStartup, ShutdownSwitchesEverythingOffAndClosesTheLink) {
  KVTavixPlus& d = running();
  ASSERT_EQ(call(d, kDispTerminalSetFunction, 1, 1), 0);
  ASSERT_EQ(call(d, kDispTerminalSetRange, 1, 4), 0);
  ASSERT_EQ(call(d, kDispTerminalSetOutput, 1, 10, false, false), 0);
  ASSERT_TRUE(unit.terminalRelay().anyConnected());
  ASSERT_NE(unit.voltageSource().dacCode(), 0u);
  clearSeen();

  endDriver(0);
  EXPECT_FALSE(BexaIsCommsOpen());
  EXPECT_EQ(driverState().unitState, 3);
  EXPECT_FALSE(unit.terminalRelay().anyConnected());
  EXPECT_EQ(unit.voltageSource().dacCode(), 0u);
  EXPECT_FALSE(unit.highVoltage().outputOn());
  EXPECT_FALSE(unit.current().outputOn());
  ASSERT_EQ(prompts.progressWindows.size(), 1u);
  const auto& form = prompts.progressWindows[0];
  EXPECT_EQ(form.label, "Tavix is shutting down...");
  ASSERT_EQ(form.progress.size(), 11u);
  EXPECT_NEAR(form.progress.back(), 1000.0 / 19, 1e-9);
  EXPECT_TRUE(form.closed);
}

}  // namespace
}  // namespace driver::test
