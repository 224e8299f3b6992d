// The high-voltage board: range and polarity bytes as they reach the simulated board, what the
// board then puts on its output, the trip and its reset, the armed trip bit and the safe state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "driver/boards/board_table.h"
#include "driver/boards/high_voltage_board.h"
#include "driver/unit.h"
#include "tests/driver/amplifier_boards_fixture.h"
#include "tests/support/scoped_locale.h"

namespace driver::test {
namespace {

// SetUp connects and runs the board's start-up. It then clears what was seen, so each test
// compares only its own commands.
class HighVoltageBoard : public AmplifierBoards {
 protected:
  void SetUp() override {
    connected();
    ASSERT_EQ(driver::unit().hv.HVSetBaseAddress(), 0);
    clearSeen();
  }
  std::vector<BoardCommand> seenByHv() const { return seen(hv, {32, 64}); }
};

// Command 64 carries the range byte and 32 the polarity byte. DC ranges 1 and 2 send 0 and 1, AC
// ranges send 2 and 3, and function 22 range 1 sends 0. A refused range returns 20 and sends only
// polarity 0. Any negative value, even -1e-300, sends polarity 1, but -0.0 sends 0. NaN returns 2
// and sends nothing.
TEST_F(HighVoltageBoard, CommandBytes) {
  struct Case {
    const char* name;
    std::function<uint8_t()> op;
    uint8_t result;
    std::vector<BoardCommand> commands;
  };
  Unit& u = driver::unit();
  const Case cases[] = {
      {"DC range 1", [&u] { return u.hv.HVSetRange(3, 1); }, 0, {{64, {0}}, {32, {0}}}},
      {"DC range 2", [&u] { return u.hv.HVSetRange(3, 2); }, 0, {{64, {1}}, {32, {0}}}},
      {"AC range 1", [&u] { return u.hv.HVSetRange(6, 1); }, 0, {{64, {2}}, {32, {0}}}},
      {"AC range 2", [&u] { return u.hv.HVSetRange(6, 2); }, 0, {{64, {3}}, {32, {0}}}},
      {"amplitude", [&u] { return u.hv.HVSetRange(22, 1); }, 0, {{64, {0}}, {32, {0}}}},
      // A refused range still puts the polarity back to positive.
      {"DC range 3", [&u] { return u.hv.HVSetRange(3, 3); }, 20, {{32, {0}}}},
      {"amplitude range 2", [&u] { return u.hv.HVSetRange(22, 2); }, 20, {{32, {0}}}},
      {"AC range 0", [&u] { return u.hv.HVSetRange(6, 0); }, 20, {{32, {0}}}},
      {"positive", [&u] { return u.hv.HVSetPolarity(1.5); }, 0, {{32, {0}}}},
      {"zero", [&u] { return u.hv.HVSetPolarity(0.0); }, 0, {{32, {0}}}},
      {"negative zero", [&u] { return u.hv.HVSetPolarity(-0.0); }, 0, {{32, {0}}}},
      {"negative", [&u] { return u.hv.HVSetPolarity(-1); }, 0, {{32, {1}}}},
      {"tiny negative", [&u] { return u.hv.HVSetPolarity(-1e-300); }, 0, {{32, {1}}}},
      {"not a number", [&u] { return u.hv.HVSetPolarity(std::nan("")); }, 2, {}},
      {"reset trip", [&u] { return u.hv.HVResetTrip(); }, 0, {{80, {}}}},
      {"disconnect", [&u] { return u.hv.HVDisconnect(); }, 0, {{96, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing per case keeps one case's commands out of the next comparison.
    clearSeen();
    EXPECT_EQ(c.op(), c.result);
    EXPECT_EQ(seenByHv(), c.commands);
  }
}

TEST_F(HighVoltageBoard, ARangeChangeSettlesWithPositivePolarity) {
  ASSERT_EQ(driver::unit().hv.HVSetPolarity(-5), 0);
  EXPECT_TRUE(hv.negative());
  clearSeen();
  const int64_t start = clock.nowUs();
  EXPECT_EQ(driver::unit().hv.HVSetRange(6, 2), 0);
  // The range change takes at least 0.550 s of the simulated clock.
  EXPECT_GE(elapsedSeconds(start), 0.550);
  EXPECT_TRUE(hv.outputOn());
  EXPECT_EQ(hv.rangeCode(), 3);
  EXPECT_FALSE(hv.negative());
  // The polarity switch raises and lowers the supply inside the range change.
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_FALSE(controller.switchable12V());
  // The polarity trace follows the range trace, so the positive polarity is set after the range.
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{
                               {"HV - SetRange", "Func=6, Rng=2", ""},
                               {"8x8:HV-SetRange", "Rng=3", ""},
                               {"HV - SetPolarity", "0", ""},
                               {"8x8:HV-SetPolarity", "Pol=0", ""},
                           }));
}

TEST_F(HighVoltageBoard, OtherTraces) {
  driver::unit().hv.HVSetPolarity(-2.5);
  driver::unit().hv.HVResetTrip();
  driver::unit().hv.HVDisconnect();
  // Each driver trace line is followed by its board line, and the polarity goes in as given (-2.5)
  // and reaches the board as Pol=1.
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{
                               {"HV - SetPolarity", "-2.5", ""},
                               {"8x8:HV-SetPolarity", "Pol=1", ""},
                               {"HV - ResetTrip", "", ""},
                               {"8x8:HV-ResetTrip", "", ""},
                               {"HV - Disconnect", "", ""},
                               {"8x8:HV-Disconnect", "", ""},
                           }));
}

// The trace is the same whatever the locale of the host's process (a panel in a comma locale).
TEST_F(HighVoltageBoard, TheValueTracedWritesAPointInEveryLocale) {
  // Each comma locale is switched in turn, and the traced value must still be "-2.5" with a point.
  for (const char* name : tavix::test::kCommaLocales) {
    SCOPED_TRACE(name);
    TAVIX_SWITCH_LOCALE(locale, name);
    clearSeen();
    heard().debug.clear();
    driver::unit().hv.HVSetPolarity(-2.5);
    ASSERT_FALSE(heard().debug.empty());
    EXPECT_EQ(heard().debug.front(), (DebugLine{"HV - SetPolarity", "-2.5", ""}));
  }
}

// Before any range is set, a tripped board reports 0. Once armed, even by a refused range, the
// trip reports 62. A reset trip clears it. A disconnect disarms it without clearing the board's
// trip. With a range set, a board reset gives 53 over the trip, and a silent board gives 52 and is
// marked absent.
TEST_F(HighVoltageBoard, TheTripCountsOnlyWhileARangeIsSet) {
  bool tripped = true;
  hv.trip();
  EXPECT_EQ(driver::unit().hv.HVCheckStatus(tripped), 0);
  EXPECT_FALSE(tripped);

  EXPECT_EQ(driver::unit().hv.HVSetRange(3, 9), 20);  // refused, but armed
  EXPECT_EQ(driver::unit().hv.HVCheckStatus(tripped), 62);
  EXPECT_TRUE(tripped);

  EXPECT_EQ(driver::unit().hv.HVResetTrip(), 0);
  EXPECT_FALSE(hv.tripped());
  EXPECT_EQ(driver::unit().hv.HVCheckStatus(tripped), 0);
  EXPECT_FALSE(tripped);

  hv.trip();
  EXPECT_EQ(driver::unit().hv.HVDisconnect(), 0);
  EXPECT_EQ(driver::unit().hv.HVCheckStatus(tripped), 0);
  EXPECT_TRUE(hv.tripped());  // a disconnect does not reset the trip

  ASSERT_EQ(driver::unit().hv.HVSetRange(3, 1), 0);
  hv.injectReset();  // a reset outranks the trip
  hv.trip();
  EXPECT_EQ(driver::unit().hv.HVCheckStatus(tripped), 53);
  EXPECT_TRUE(tripped);
  hv.setSilent(true);
  EXPECT_EQ(driver::unit().hv.HVCheckStatus(tripped), 52);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::HV));
}

// Start-up on an armed, tripped board sends only 96 and switches the output off. It reads 192 + 5
// once and leaves the trip unreported.
TEST_F(HighVoltageBoard, SafeStateAtStartUpDisarmsTheTrip) {
  ASSERT_EQ(driver::unit().hv.HVSetRange(6, 1), 0);
  hv.trip();
  clearSeen();
  EXPECT_EQ(driver::unit().hv.HVSetBaseAddress(), 0);
  EXPECT_EQ(seenByHv(), (std::vector<BoardCommand>{{96, {}}}));
  EXPECT_FALSE(hv.outputOn());
  EXPECT_EQ(readsOf(192 + 5), 1);
  bool tripped = true;
  EXPECT_EQ(driver::unit().hv.HVCheckStatus(tripped), 0);
  EXPECT_FALSE(tripped);
}

// With the board marked absent, both calls return 0 and send nothing. The supply is still
// switched: 1, 1, 0, 0 for the range change and 1, 0 for the trip reset.
TEST_F(HighVoltageBoard, AnAbsentBoardGetsNothingButTheSupplyStillSwitches) {
  driver::unit().board(BoardId::HV).setPresent(false);
  EXPECT_EQ(driver::unit().hv.HVSetRange(3, 1), 0);
  EXPECT_EQ(driver::unit().hv.HVResetTrip(), 0);
  EXPECT_TRUE(hv.commands().empty());
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 1, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace driver::test
