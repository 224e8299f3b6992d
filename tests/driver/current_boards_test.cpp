// The current and high-current boards: command numbers and parameter bytes as they reach the
// simulated boards, what the boards then put on their outputs, status evaluation with its
// precedence and arming, overload flags, temperatures and the safe state.
#include <gtest/gtest.h>

#include <functional>

#include "driver/boards/board_table.h"
#include "driver/boards/current_boards.h"
#include "driver/unit.h"
#include "tests/driver/amplifier_boards_fixture.h"
#include "tests/support/scoped_locale.h"

namespace driver::test {
namespace {

// Each test starts with the unit connected and both boards found at their base addresses. The
// commands from setup are then cleared, so seen() shows only the test's own.
class CurrentBoards : public AmplifierBoards {
 protected:
  void SetUp() override {
    connected();
    ASSERT_EQ(driver::unit().current.ISetBaseAddress(), 0);
    ASSERT_EQ(driver::unit().highCurrent.HISetBaseAddress(), 0);
    clearSeen();
  }
};

// Each case makes one call, then checks its result, the commands each board received and the
// sequence of supply switching.
TEST_F(CurrentBoards, CommandBytes) {
  struct Case {
    const char* name;
    std::function<uint8_t()> op;
    uint8_t result;
    std::vector<BoardCommand> toCurrent, toHighCurrent;
    std::vector<int> supply;
  };
  // Shared by both temperature cases, which only read into it.
  double t = 0;
  Unit& u = driver::unit();
  // clang-format off
  const Case cases[] = {
      {"ISetRange 1", [&u] { return u.current.ISetRange(1); }, 0, {{32, {16}}}, {}, {1, 0}},
      {"ISetRange 2", [&u] { return u.current.ISetRange(2); }, 0, {{32, {32}}}, {}, {1, 0}},
      {"ISetRange 3", [&u] { return u.current.ISetRange(3); }, 0, {{32, {48}}}, {}, {1, 0}},
      {"ISetRange 4", [&u] { return u.current.ISetRange(4); }, 0, {{32, {64}}}, {}, {1, 0}},
      {"ISetRange 0", [&u] { return u.current.ISetRange(0); }, 20, {}, {}, {1, 0}},
      {"ISetRange 5", [&u] { return u.current.ISetRange(5); }, 20, {}, {}, {1, 0}},
      {"IDisconnect", [&u] { return u.current.IDisconnect(); }, 0, {{96, {}}}, {}, {1, 0}},
      {"IGetTemperature", [&t, &u] { return u.current.IGetTemperature(t); }, 0, {{64, {}}}, {}, {}},
      {"HISetRange 8", [&u] { return u.highCurrent.HISetRange(8, 1); }, 0, {}, {{16, {16}}}, {1, 0}},
      {"HISetRange 9", [&u] { return u.highCurrent.HISetRange(9, 1); }, 0, {}, {{16, {32}}}, {1, 0}},
      {"HISetRange 11", [&u] { return u.highCurrent.HISetRange(11, 1); }, 0, {}, {{16, {16}}}, {1, 0}},
      {"HISetRange 12", [&u] { return u.highCurrent.HISetRange(12, 1); }, 0, {}, {{16, {32}}}, {1, 0}},
      {"HISetRange 8 range 2", [&u] { return u.highCurrent.HISetRange(8, 2); }, 20, {}, {}, {1, 0}},
      {"HISetRange 12 range 0", [&u] { return u.highCurrent.HISetRange(12, 0); }, 20, {}, {}, {1, 0}},
      {"HISetRange function 7", [&u] { return u.highCurrent.HISetRange(7, 1); }, 20, {}, {}, {1, 0}},
      {"HISelectAC on", [&u] { return u.highCurrent.HISelectAC(true); }, 0, {}, {{32, {1}}}, {1, 0}},
      {"HISelectAC off", [&u] { return u.highCurrent.HISelectAC(false); }, 0, {}, {{32, {0}}}, {1, 0}},
      {"HIDisconnect", [&u] { return u.highCurrent.HIDisconnect(); }, 0, {}, {{96, {}}}, {1, 0}},
      {"HIGetTemperature", [&t, &u] { return u.highCurrent.HIGetTemperature(t); }, 0, {}, {{114, {}}}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearSeen();
    EXPECT_EQ(c.op(), c.result);
    EXPECT_EQ(seen(curr, {32}), c.toCurrent);
    EXPECT_EQ(seen(hiCurr, {16, 32}), c.toHighCurrent);
    EXPECT_EQ(supplySwitches(), c.supply);
  }
}

// Each range must reach the simulated output, and each disconnect must clear it.
TEST_F(CurrentBoards, RangesReachTheOutputsAndDisconnectClearsThem) {
  EXPECT_EQ(driver::unit().current.ISetRange(3), 0);
  EXPECT_EQ(curr.rangeCode(), 48);
  EXPECT_TRUE(curr.outputOn());
  EXPECT_EQ(driver::unit().current.IDisconnect(), 0);
  EXPECT_FALSE(curr.outputOn());

  EXPECT_EQ(driver::unit().highCurrent.HISetRange(12, 1), 0);
  EXPECT_EQ(driver::unit().highCurrent.HISelectAC(true), 0);
  EXPECT_EQ(hiCurr.rangeCode(), 32);
  EXPECT_TRUE(hiCurr.ac());
  EXPECT_EQ(driver::unit().highCurrent.HIDisconnect(), 0);
  EXPECT_FALSE(hiCurr.outputOn());
  EXPECT_FALSE(hiCurr.ac());
  // The relays only moved because the supply was up while they were told to.
  EXPECT_FALSE(controller.switchable12V());
}

// A trace shows the code byte sent, not the argument: ISetRange(2) appears as Rng=32. Only
// I-GetTemperature carries a result, the temperature, and HIGetTemperature writes no trace at all.
TEST_F(CurrentBoards, Traces) {
  double t = 0;
  curr.setTemperature(31.5);
  driver::unit().current.ISetRange(2);
  driver::unit().current.IDisconnect();
  driver::unit().current.IGetTemperature(t);
  driver::unit().highCurrent.HISetRange(9, 1);
  driver::unit().highCurrent.HISelectAC(true);
  driver::unit().highCurrent.HIDisconnect();
  driver::unit().highCurrent.HIGetTemperature(t);  // not traced
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{
                               {"8x8:I-SetRange", "Rng=32", ""},
                               {"8x8:I-Disconnect", "", ""},
                               {"8x8:I-GetTemperature", "", "31.5"},
                               {"8x8:HI-SetRange", "Rng=32", ""},
                               {"8x8:HI-SelectAC", "AC=1", ""},
                               {"8x8:HI-Disconnect", "", ""},
                           }));
}

// The traced temperature is written with a point even while a locale that uses decimal commas is
// active.
TEST_F(CurrentBoards, TheTemperatureTracedWritesAPointInEveryLocale) {
  curr.setTemperature(31.5);
  for (const char* name : tavix::test::kCommaLocales) {
    SCOPED_TRACE(name);
    TAVIX_SWITCH_LOCALE(locale, name);
    heard().debug.clear();
    double t = 0;
    driver::unit().current.IGetTemperature(t);
    EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:I-GetTemperature", "", "31.5"}}));
  }
}

// An amplifier error gives 55 and sets the error flag. An overload alone gives 0 and only sets the
// overload flag.
TEST_F(CurrentBoards, CurrentStatusAndOverload) {
  struct Case {
    bool amplifier, overload;
    uint8_t result;
    bool error, overloadFlag;
  };
  const Case cases[] = {
      {false, false, 0, false, false},
      {false, true, 0, false, true},
      {true, false, 55, true, false},
      {true, true, 55, true, true},  // status 0x06
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amplifier << c.overload);
    curr.setAmplifierError(c.amplifier);
    curr.setOverload(c.overload);
    // Starts at the opposite of the expected value, so the check must write the flag itself.
    bool error = !c.error;
    EXPECT_EQ(driver::unit().current.ICheckStatus(error), c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(driver::unit().current.IGetOverload(), c.overloadFlag);
  }
  // The overload is forgotten by the safe state and by finding the board anew.
  EXPECT_EQ(driver::unit().current.IDisconnect(), 0);
  EXPECT_FALSE(driver::unit().current.IGetOverload());
  bool error = false;
  // The board still reports an overload from the last case, so one check raises the flag again
  // before the base address clears it.
  driver::unit().current.ICheckStatus(error);
  EXPECT_TRUE(driver::unit().current.IGetOverload());
  EXPECT_EQ(driver::unit().current.ISetBaseAddress(), 0);
  EXPECT_FALSE(driver::unit().current.IGetOverload());
}

// The error bits count only after a range call. Precedence is 0x08 (72) over 0x02 (58) over 0x04
// (57) over 0x01 (3), and the overload flag follows bit 0x01.
TEST_F(CurrentBoards, HighCurrentStatusCountsOnlyOnceARangeWasSet) {
  struct Case {
    uint8_t faults;
    uint8_t armed, unarmed;
  };
  const Case cases[] = {
      {0x00, 0, 0},  {0x01, 3, 0},  {0x04, 57, 0}, {0x02, 58, 0},
      {0x08, 72, 0}, {0x05, 57, 0}, {0x07, 58, 0}, {0x0F, 72, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.faults});
    hiCurr.setFaults(c.faults);
    bool error = true;
    // Disconnecting first disarms the error bits, so each case begins unarmed.
    ASSERT_EQ(driver::unit().highCurrent.HIDisconnect(), 0);
    EXPECT_EQ(driver::unit().highCurrent.HICheckStatus(error), c.unarmed);
    EXPECT_FALSE(error);
    // A refused range arms the error bits all the same.
    EXPECT_EQ(driver::unit().highCurrent.HISetRange(8, 2), 20);
    EXPECT_EQ(driver::unit().highCurrent.HICheckStatus(error), c.armed);
    EXPECT_EQ(error, c.armed != 0);
    EXPECT_EQ(driver::unit().highCurrent.HIGetOverload(), (c.faults & 1) != 0);
  }
  // Finding the board anew disarms them.
  EXPECT_EQ(driver::unit().highCurrent.HISetBaseAddress(), 0);
  bool error = true;
  EXPECT_EQ(driver::unit().highCurrent.HICheckStatus(error), 0);
  EXPECT_FALSE(driver::unit().highCurrent.HIGetOverload());
}

// An injected reset is reported once, as 53, ahead of fault 72, which the next check returns. A
// silent board gives 52 even with an amplifier error, and is then marked absent.
TEST_F(CurrentBoards, AResetOutranksAndASilentBoardOutranksAll) {
  hiCurr.setFaults(0x08);
  ASSERT_EQ(driver::unit().highCurrent.HISetRange(8, 1), 0);
  bool error = false;
  hiCurr.injectReset();
  EXPECT_EQ(driver::unit().highCurrent.HICheckStatus(error), 53);
  EXPECT_EQ(driver::unit().highCurrent.HICheckStatus(error), 72);
  curr.setAmplifierError(true);
  curr.setSilent(true);
  EXPECT_EQ(driver::unit().current.ICheckStatus(error), 52);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::Curr));
  // Once gone, the board gets no commands, but the supply is still switched around them.
  clearSeen();
  curr.setSilent(false);
  EXPECT_EQ(driver::unit().current.ISetRange(1), 0);
  EXPECT_EQ(driver::unit().current.ICheckStatus(error), 0);
  EXPECT_TRUE(curr.commands().empty());
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
}

TEST_F(CurrentBoards, Temperatures) {
  const double cases[] = {25.0, -12.3, 0.0, 81.7};
  for (double celsius : cases) {
    SCOPED_TRACE(celsius);
    curr.setTemperature(celsius);
    hiCurr.setTemperature(celsius + 1);
    double t = -99;
    EXPECT_EQ(driver::unit().current.IGetTemperature(t), 0);
    EXPECT_DOUBLE_EQ(t, celsius);
    EXPECT_EQ(driver::unit().highCurrent.HIGetTemperature(t), 0);
    EXPECT_DOUBLE_EQ(t, celsius + 1);
  }
}

// Finding the board anew sends command 96, the same as a disconnect, and turns the outputs off,
// even after a range had been set.
TEST_F(CurrentBoards, SafeStateAtStartUp) {
  ASSERT_EQ(driver::unit().current.ISetRange(4), 0);
  ASSERT_EQ(driver::unit().highCurrent.HISetRange(11, 1), 0);
  clearSeen();
  EXPECT_EQ(driver::unit().current.ISetBaseAddress(), 0);
  EXPECT_EQ(driver::unit().highCurrent.HISetBaseAddress(), 0);
  EXPECT_EQ(seen(curr, {}), (std::vector<BoardCommand>{{96, {}}}));
  EXPECT_EQ(seen(hiCurr, {}), (std::vector<BoardCommand>{{96, {}}}));
  EXPECT_FALSE(curr.outputOn());
  EXPECT_FALSE(hiCurr.outputOn());
  // The power-up reset was read away after the safe state.
  EXPECT_EQ(readsOf(152 + 5), 1);
  EXPECT_EQ(readsOf(160 + 5), 1);
}

// With the link cut, the call returns 9. The range code staying at 0 shows that nothing was
// applied.
TEST_F(CurrentBoards, ABusFailureIsReportedNotHidden) {
  controller.cutLink(true);
  EXPECT_EQ(driver::unit().current.ISetRange(1), 9);
  controller.cutLink(false);
  EXPECT_EQ(curr.rangeCode(), 0);
}

}  // namespace
}  // namespace driver::test
