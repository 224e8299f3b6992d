// The voltage source board driver against the simulated board: range table, DAC codes and
// polarity, limits, the AC frequency encoding, temperatures and status evaluation, asserted on
// the commands that reached the board and on what the board would put on its output.
#include "driver/boards/voltage_source_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "driver/boards/board_table.h"
#include "driver/debug_trace.h"
#include "driver/unit.h"
#include "sim/voltage_source_board.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

// One command as the board saw it: the command number, then the parameter bytes that count.
using Cmd = std::vector<int>;

class VoltageSource : public DriverFixture {
 protected:
  void SetUp() override {
    setDebugMask(kTraceBoardOps + kTraceBoardCommands + kTraceTemperature + kTraceNoMessageBox);
    driver_ = &makeDriver();
    ASSERT_EQ(call(*driver_, kDispConnect), 0);
    resetUnit();
    driverState().settings.has300V = false;
  }
  // The unit outlives the test: the next one starts from a new unit.
  void TearDown() override { resetUnit(); }

  sim::VoltageSourceBoard& addBoard() {
    board_ = std::make_unique<sim::VoltageSourceBoard>(controller.bus(), clock);
    return *board_;
  }
  // A board at its base, in its safe state, with nothing logged yet.
  sim::VoltageSourceBoard& initialisedBoard() {
    sim::VoltageSourceBoard& b = addBoard();
    EXPECT_EQ(driver::unit().vsrc.VSrcSetBaseAddress(), 0);
    b.clearCommands();
    heard().debug.clear();
    return b;
  }
  // The commands with as many parameter bytes as each one takes.
  std::vector<Cmd> commands() const {
    std::vector<Cmd> out;
    for (const auto& c : board_->commands()) {
      int count = 0;
      switch (c.code) {
        case 0:
        case 1:
          count = 4;
          break;
        case 8:
        case 9:
          count = 1;
          break;
        case 25:
          count = 3;
          break;
        default:
          break;
      }
      Cmd cmd{c.code};
      for (int k = 0; k < count; ++k) cmd.push_back(c.params[k]);
      out.push_back(cmd);
    }
    return out;
  }

  KVTavixPlus* driver_ = nullptr;
  std::unique_ptr<sim::VoltageSourceBoard> board_;
};

TEST_F(VoltageSource, InitialisingPutsTheBoardAtZeroWithPositivePolarity) {
  sim::VoltageSourceBoard& b = addBoard();
  b.setModuleTemperature(25);
  EXPECT_EQ(driver::unit().vsrc.VSrcSetBaseAddress(), 0);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::VSrc));
  EXPECT_EQ(b.base(), std::optional<uint8_t>(168));
  EXPECT_EQ(commands(), (std::vector<Cmd>{{8, 0}, {1, 0, 0, 0, 0}, {8, 0}}));
  EXPECT_EQ(b.signedDacCode(), 0);
  EXPECT_FALSE(b.negative());
  EXPECT_EQ(heard().debug,
            (std::vector<DebugLine>{
                {"VSrc - Initialise", "", ""},
                {"8x8:VSrc-SetBaseAddress", "Ident=128, Inst=1, Base=168, Chk=True", ""},
                {"VSrc - Disconnect", "", ""},
                {"VSrc - SetOutput", "0", ""},
                {"8x8:VSrc-SetPolarity", "POL_POS", ""},
                {"8x8:VSrc-SetOutputVoltageUncal", "0", ""},
                {"8x8:VSrc-SetPolarity", "POL_POS", ""},
            }));
  // The power-up reset was read away, so the first health check finds nothing.
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 0);
}

TEST_F(VoltageSource, ABoardThatDoesNotAnswerIsMarkedAbsent) {
  driver::unit().board(BoardId::VSrc).setPresent(true);
  EXPECT_EQ(driver::unit().vsrc.VSrcSetBaseAddress(), 17);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::VSrc));
}

TEST_F(VoltageSource, RangeTable) {
  struct Case {
    uint8_t function, range;
    uint8_t boardRange;  // 0: error 20
  };
  const Case cases[] = {
      {1, 1, 4},   {1, 2, 1},   {1, 3, 2},   {1, 4, 3},   {2, 1, 0},   {2, 3, 2},   {3, 1, 7},
      {3, 2, 8},   {3, 3, 0},   {4, 1, 16},  {4, 4, 19},  {32, 2, 17}, {5, 2, 0},   {5, 3, 18},
      {6, 1, 25},  {6, 2, 26},  {7, 1, 9},   {7, 4, 12},  {8, 1, 13},  {8, 2, 0},   {9, 1, 14},
      {10, 1, 29}, {10, 4, 32}, {11, 1, 33}, {12, 1, 34}, {21, 1, 35}, {21, 2, 36}, {22, 1, 39},
      {23, 1, 37}, {23, 2, 38}, {27, 1, 59}, {27, 3, 59}, {29, 1, 4},  {29, 2, 1},  {29, 3, 0},
      {13, 1, 0},  {0, 1, 0},   {33, 1, 0},
  };
  sim::VoltageSourceBoard& b = initialisedBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "function " << int(c.function) << " range " << int(c.range));
    b.clearCommands();
    const uint8_t r = driver::unit().vsrc.VSrcSetRange(c.function, 1, c.range);
    EXPECT_EQ(driver::unit().vsrc.range(), c.boardRange);
    if (c.boardRange == 0) {
      EXPECT_EQ(r, 20);
      EXPECT_TRUE(commands().empty());
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(b.range(), c.boardRange);
      // A new range starts at zero.
      EXPECT_EQ(commands(), (std::vector<Cmd>{{9, c.boardRange}, {8, 0}, {1, 0, 0, 0, 0}}));
    }
  }
}

TEST_F(VoltageSource, ARangeCodeOutsideOneToFourLeavesTheRangeAlone) {
  sim::VoltageSourceBoard& b = initialisedBoard();
  ASSERT_EQ(driver::unit().vsrc.VSrcSetRange(1, 1, 1), 0);
  EXPECT_EQ(heard().debug[0], (DebugLine{"VSrc - SetRange", "Func=1, Term=1,Rng=1", ""}));
  EXPECT_EQ(heard().debug[1], (DebugLine{"8x8:VSrc-SetRange", "4", ""}));
  b.clearCommands();
  EXPECT_EQ(driver::unit().vsrc.VSrcSetRange(1, 1, 5), 20);
  EXPECT_EQ(driver::unit().vsrc.VSrcSetRange(1, 1, 0), 20);
  EXPECT_EQ(driver::unit().vsrc.range(), 4);
  EXPECT_TRUE(commands().empty());
  // A range the function lacks does clear it: outputs then stay at zero.
  EXPECT_EQ(driver::unit().vsrc.VSrcSetRange(2, 3, 1), 20);
  EXPECT_EQ(driver::unit().vsrc.range(), 0);
  double actual = 99;
  EXPECT_EQ(driver::unit().vsrc.VSrcSetOutput(5, actual, true), 0);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(b.dacCode(), 0u);
}

TEST_F(VoltageSource, OutputCodesPolarityAndLimits) {
  struct Case {
    const char* name;
    uint8_t function, range;
    bool use300V, hvVersionFlag;
    double value;
    std::vector<int> bytes;
    bool negative;
    double actual;
  };
  const Case cases[] = {
      {"10 mV on range 4", 1, 1, false, true, 0.01, {0, 76, 75, 64}, false, 0.01},
      {"-3 V on range 2 is limited", 1, 3, false, true, -3, {0, 169, 95, 96}, true, -2.22},
      {"+3 V on range 2 is limited", 1, 3, false, true, 3, {0, 169, 95, 96}, false, 2.22},
      {"-10 V on range 3", 1, 4, false, true, -10, {0, 76, 75, 64}, true, -10},
      {"-1 V AC stays positive", 4, 3, false, true, -1, {0, 76, 75, 64}, false, -1.0},
      {"1000 V on range 8, old HV", 3, 2, false, false, 1000, {0, 76, 75, 64}, false, 1000},
      {"1100 V on range 8, old HV", 3, 2, false, false, 1100, {0, 80, 27, 208}, false, 1050},
      {"1000 V on range 8", 3, 2, false, true, 1000, {0, 152, 150, 128}, false, 1000},
      {"1100 V on range 8", 3, 2, false, true, 1100, {0, 160, 55, 160}, false, 1050},
      {"-1100 V AC on range 26", 6, 2, false, true, -1100, {0, 160, 55, 160}, false, -1050},
      {"300 V on range 7 with 300V", 3, 1, true, true, 300, {0, 167, 216, 192}, false, 300},
      {"300 V on range 7 is limited", 3, 1, false, true, -300, {0, 169, 95, 96}, true, -222},
      {"-100 uA on range 9", 7, 1, false, true, -0.0001, {0, 76, 75, 64}, true, -0.0001},
      {"range 35 limit", 21, 1, false, true, 0.3, {0, 91, 141, 128}, false, 0.24},
      {"range 38 limit", 23, 2, false, true, 3, {0, 36, 159, 0}, false, 2.4},
      {"zero", 27, 2, false, true, 0, {0, 0, 0, 0}, false, 0},
      {"rounded to the nearest code", 27, 2, false, true, 0.0000014, {0, 0, 0, 1}, false, 0.000001},
  };
  sim::VoltageSourceBoard& b = initialisedBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driverState().settings.has300V = c.use300V;
    driver::unit().vsrc.setHvVersionFlag(c.hvVersionFlag);
    ASSERT_EQ(driver::unit().vsrc.VSrcSetRange(c.function, 1, c.range), 0);
    b.clearCommands();
    double actual = 12345;
    EXPECT_EQ(driver::unit().vsrc.VSrcSetOutput(c.value, actual, true), 0);
    std::vector<Cmd> expected{{8, c.negative ? 1 : 0}, {0}};
    expected[1].insert(expected[1].end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(commands(), expected);
    EXPECT_NEAR(actual, c.actual, std::fabs(c.actual) * 1e-12);
    EXPECT_EQ(b.negative(), c.negative);
    EXPECT_TRUE(b.calibrated());
    const int64_t code = (c.bytes[1] << 16) | (c.bytes[2] << 8) | c.bytes[3];
    EXPECT_EQ(b.signedDacCode(), c.negative ? -code : code);
  }
}

TEST_F(VoltageSource, UncalibratedOutputAndItsTrace) {
  sim::VoltageSourceBoard& b = initialisedBoard();
  ASSERT_EQ(driver::unit().vsrc.VSrcSetRange(1, 1, 3), 0);  // range 2
  b.clearCommands();
  heard().debug.clear();
  double actual = 0;
  EXPECT_EQ(driver::unit().vsrc.VSrcSetOutput(-1.5, actual, false), 0);
  EXPECT_EQ(commands(), (std::vector<Cmd>{{8, 1}, {1, 0, 114, 112, 224}}));
  EXPECT_FALSE(b.calibrated());
  EXPECT_EQ(b.signedDacCode(), -7'500'000);
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{
                               {"VSrc - SetOutput", "-1.5", ""},
                               {"8x8:VSrc-SetPolarity", "POL_NEG", ""},
                               {"8x8:VSrc-SetOutputVoltageUncal", "7500000", ""},
                           }));
}

TEST_F(VoltageSource, AValueThatIsNotANumberIsRefused) {
  sim::VoltageSourceBoard& b = initialisedBoard();
  ASSERT_EQ(driver::unit().vsrc.VSrcSetRange(1, 1, 2), 0);
  double actual = 0;
  ASSERT_EQ(driver::unit().vsrc.VSrcSetOutput(0.1, actual, true), 0);
  b.clearCommands();
  actual = 7;
  EXPECT_EQ(
      driver::unit().vsrc.VSrcSetOutput(std::numeric_limits<double>::quiet_NaN(), actual, true), 2);
  EXPECT_EQ(actual, 7);
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(b.signedDacCode(), 5'000'000);
  // Infinity is only a very large value: it runs into the range's limit.
  EXPECT_EQ(
      driver::unit().vsrc.VSrcSetOutput(-std::numeric_limits<double>::infinity(), actual, true), 0);
  EXPECT_EQ(b.signedDacCode(), -11'100'000);
}

TEST_F(VoltageSource, ACFrequencyEncoding) {
  struct Case {
    double hz;
    uint8_t result;
    std::vector<int> params;  // empty: nothing sent
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {50'000, 0, {0, 50, 1}},
      {1'000, 0, {3, 232, 0}},
      {20'000, 0, {78, 32, 0}},
      {20'000.4, 0, {0, 20, 1}},
      {999.5, 0, {3, 232, 0}},
      {0.4, 0, {0, 0, 0}},
      {-5, 0, {0, 0, 0}},
      {2'500'500, 0, {9, 196, 1}},
      {2'501'500, 0, {9, 198, 1}},
      {1e8, 0, {255, 255, 1}},
      {nan, 2, {}},
      {inf, 2, {}},
      {1e13, 2, {}},
  };
  sim::VoltageSourceBoard& b = initialisedBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    b.clearCommands();
    EXPECT_EQ(driver::unit().vsrc.VSrcSetACFreq(c.hz), c.result);
    if (c.params.empty()) {
      EXPECT_TRUE(commands().empty());
    } else {
      Cmd expected{25};
      expected.insert(expected.end(), c.params.begin(), c.params.end());
      EXPECT_EQ(commands(), std::vector<Cmd>{expected});
    }
  }
  ASSERT_EQ(driver::unit().vsrc.VSrcSetACFreq(50'000), 0);
  EXPECT_EQ(b.frequencyHz(), 50'000);
  EXPECT_TRUE(b.frequencyInKilohertz());
}

TEST_F(VoltageSource, Temperatures) {
  sim::VoltageSourceBoard& b = initialisedBoard();
  b.setModuleTemperature(-21.5);
  b.setShuntTemperature(45.3);
  double deg = 0;
  EXPECT_EQ(driver::unit().vsrc.VSrcGetTemperature(0, deg), 0);
  EXPECT_DOUBLE_EQ(deg, -21.5);
  EXPECT_EQ(driver::unit().vsrc.VSrcGetTemperature(1, deg), 0);
  EXPECT_DOUBLE_EQ(deg, 45.3);
  EXPECT_EQ(driver::unit().vsrc.VSrcGetTemperature(2, deg), 2);
  EXPECT_EQ(commands(), (std::vector<Cmd>{{114}, {115}}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{
                               {"8x8:VSrc-GetModuleTemp", "", "-21.5"},
                               {"8x8:VSrc-GetShuntTemp", "", "45.3"},
                           }));
}

TEST_F(VoltageSource, StatusEvaluation) {
  sim::VoltageSourceBoard& b = initialisedBoard();
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 0);
  b.setOutputError(true);
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 42);
  b.injectReset();  // a reset outranks the output error
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 53);
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 42);
  b.setOutputError(false);
  b.setCalFactorsMissing(true);
  // The calibration flag is only read at the end of start-up.
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 0);
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckCalFactors(), 68);
  b.setSilent(true);
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckCalFactors(), 0);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::VSrc));
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 52);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::VSrc));
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 0);
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckCalFactors(), 0);
}

TEST_F(VoltageSource, IdentityReport) {
  initialisedBoard();
  BoardInfo info;
  EXPECT_EQ(driver::unit().vsrc.VSrcGetInfo(info), 0);
  EXPECT_EQ(info.tag, "VOLT");
  EXPECT_EQ(info.base, 168);
  EXPECT_EQ(std::vector<int>({info.major, info.minor, info.revision}), std::vector<int>({3, 1, 0}));
}

TEST_F(VoltageSource, AnAbsentBoardIsSkippedAndEveryOperationSucceeds) {
  sim::VoltageSourceBoard& b = addBoard();  // on the bus, but never given its address
  controller.clearFrames();
  double actual = 0;
  EXPECT_EQ(driver::unit().vsrc.VSrcSetRange(1, 1, 1), 0);
  EXPECT_EQ(driver::unit().vsrc.VSrcSetOutput(0.01, actual, true), 0);
  EXPECT_DOUBLE_EQ(actual, 0.01);
  EXPECT_EQ(driver::unit().vsrc.VSrcSetACFreq(1000), 0);
  EXPECT_EQ(driver::unit().vsrc.VSrcSetPolarity(false), 0);
  EXPECT_EQ(driver::unit().vsrc.VSrcDisconnect(), 0);
  double deg = 17;
  EXPECT_EQ(driver::unit().vsrc.VSrcGetTemperature(0, deg), 0);
  EXPECT_EQ(deg, 17);
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckStatus(), 0);
  EXPECT_EQ(driver::unit().vsrc.VSrcCheckCalFactors(), 0);
  EXPECT_TRUE(b.commands().empty());
  EXPECT_TRUE(controller.frames().empty());
}

TEST_F(VoltageSource, CommandsAsTheyReachTheBoard) {
  struct Case {
    const char* name;
    std::function<uint8_t()> op;
    std::vector<Cmd> commands;
  };
  double actual = 0;
  double deg = 0;
  Unit& u = driver::unit();
  const Case cases[] = {
      {"disconnect", [&u] { return u.vsrc.VSrcDisconnect(); }, {{8, 0}, {1, 0, 0, 0, 0}, {8, 0}}},
      {"range", [&u] { return u.vsrc.VSrcSetRange(10, 2, 4); }, {{9, 32}, {8, 0}, {1, 0, 0, 0, 0}}},
      {"output",
       [&] { return u.vsrc.VSrcSetOutput(0.1, actual, true); },
       {{8, 0}, {0, 0, 76, 75, 64}}},
      {"polarity negative", [&u] { return u.vsrc.VSrcSetPolarity(false); }, {{8, 1}}},
      {"polarity positive", [&u] { return u.vsrc.VSrcSetPolarity(true); }, {{8, 0}}},
      {"frequency", [&u] { return u.vsrc.VSrcSetACFreq(400); }, {{25, 1, 144, 0}}},
      {"module temperature", [&] { return u.vsrc.VSrcGetTemperature(0, deg); }, {{114}}},
      {"shunt temperature", [&] { return u.vsrc.VSrcGetTemperature(1, deg); }, {{115}}},
      {"identity",
       [] {
         BoardInfo info;
         return driver::unit().vsrc.VSrcGetInfo(info);
       },
       {{192}}},
  };
  sim::VoltageSourceBoard& b = initialisedBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.clearCommands();
    EXPECT_EQ(c.op(), 0);
    EXPECT_EQ(commands(), c.commands);
  }
  // The last output stands on the board: AC low current range 32 (scale 50) at 0.1 A.
  EXPECT_EQ(b.range(), 32);
  EXPECT_EQ(b.signedDacCode(), 5'000'000);
}

}  // namespace
}  // namespace driver::test
