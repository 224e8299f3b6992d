// The matrix board against the simulated unit: the (group, function) pairs that reach the
// board for each terminal and function, group disconnection, the frequency and period output
// with what the board reports back, the refusals, and the board's start-up routine.
#include "driver/boards/matrix_board.h"

#include <gtest/gtest.h>

#include <optional>

#include "driver/driver_state.h"
#include "driver/unit.h"
#include "tests/driver/relay_boards_fixture.h"

namespace driver::test {
namespace {

// Gives the number of parameter bytes that follow each command code, as the expectations show.
// Code 0 carries two (group, function), 16 carries one, 48 carries four, and any other code
// carries none.
int matParams(int code) {
  switch (code) {
    case 0:
      return 2;
    case 16:
      return 1;
    case 48:
      return 4;
    default:
      return 0;
  }
}

class MatrixBoardTest : public RelayBoardsFixture {
 protected:
  sim::MatrixBoard& board() { return unit.matrix(); }
  // Connects and runs the matrix start-up, which must find the board. It then clears what was seen
  // so only the test's own commands count.
  void ready() {
    connected();
    ASSERT_EQ(driver::unit().matrix.MatSetBaseAddress(), 0);
    ASSERT_TRUE(driver::unit().isBoardPresent(BoardId::Mat));
    clearSeen(board());
  }
  std::vector<SeenCommand> commands() { return seen(board(), matParams); }
};

TEST_F(MatrixBoardTest, SetFunctionRoutesEachGroupOfTheTerminal) {
  ready();
  struct Case {
    uint8_t terminal, function;
    std::vector<SeenCommand> sent;
  };
  // Terminals 1 and 3 route through group 0 and terminal 2 through group 1. Some functions on
  // terminal 3 (14, 18, 27) route both groups. For example, function 27 sends (0, 0) and (1, 2) on
  // terminal 3, but (1, 255) on terminal 2. A 255 leaves that group unrouted.
  const Case cases[] = {
      {1, 7, {{0, {0, 3}}}},    {2, 10, {{0, {1, 3}}}},   {3, 7, {{0, {0, 3}}}},
      {1, 13, {{0, {0, 6}}}},   {2, 15, {{0, {1, 6}}}},   {3, 15, {{0, {0, 6}}}},
      {1, 14, {{0, {0, 7}}}},   {2, 16, {{0, {1, 8}}}},   {3, 14, {{0, {0, 7}}, {0, {1, 8}}}},
      {1, 17, {{0, {0, 4}}}},   {2, 18, {{0, {1, 4}}}},   {3, 18, {{0, {0, 4}}, {0, {1, 4}}}},
      {1, 27, {{0, {0, 0}}}},   {2, 27, {{0, {1, 255}}}}, {3, 27, {{0, {0, 0}}, {0, {1, 2}}}},
      {1, 19, {{0, {0, 255}}}}, {2, 1, {{0, {1, 255}}}},  {3, 2, {{0, {0, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "terminal " << int(c.terminal) << " function " << int(c.function));
    clearSeen(board());
    EXPECT_EQ(driver::unit().matrix.MatSetFunction(c.terminal, c.function), 0);
    EXPECT_EQ(commands(), c.sent);
    // Each call switches the supply once, raising and then lowering it, however many commands it
    // sends.
    EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
    std::vector<DebugLine> traces;
    for (const SeenCommand& s : c.sent) {
      traces.push_back(
          {"8x8:Mat-SetFunction",
           "Term=" + std::to_string(s.params[0]) + ", Func=" + std::to_string(s.params[1]), ""});
      // The board's path for each group must match the function sent, or be empty when 255 was
      // sent.
      const auto routed = board().path(static_cast<uint8_t>(s.params[0]));
      if (s.params[1] == 255)
        EXPECT_FALSE(routed.has_value());
      else
        EXPECT_EQ(routed, s.params[1]);
    }
    EXPECT_EQ(heard().debug, traces);
  }
  // The board must never have run short of parameter bytes for any command sent.
  EXPECT_EQ(board().starvedCommands(), 0);
}

// After function 14 on terminal 3 routes both groups, disconnecting terminal 2 opens only group 1,
// and group 0 keeps 7. Disconnecting terminal 3 opens both groups, each with its own command and
// trace.
TEST_F(MatrixBoardTest, DisconnectTerminalOpensItsGroups) {
  ready();
  ASSERT_EQ(driver::unit().matrix.MatSetFunction(3, 14), 0);
  clearSeen(board());
  EXPECT_EQ(driver::unit().matrix.MatDisconnectTerminal(2), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{16, {1}}}));
  EXPECT_FALSE(board().path(1).has_value());
  EXPECT_EQ(board().path(0), 7);

  clearSeen(board());
  EXPECT_EQ(driver::unit().matrix.MatDisconnectTerminal(3), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{16, {0}}, {16, {1}}}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:Mat-DisconnectTerminal", "0", ""},
                                                   {"8x8:Mat-DisconnectTerminal", "1", ""}}));
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
  EXPECT_FALSE(board().anyRouted());
}

TEST_F(MatrixBoardTest, TerminalsOutsideTheMatrixAreRefused) {
  ready();
  // Terminals 0, 4, 6 and 255 are refused with 11. No command or trace goes out, yet each of the
  // two calls still switches the supply once.
  for (uint8_t terminal : {0, 4, 6, 255}) {
    SCOPED_TRACE(int(terminal));
    clearSeen(board());
    EXPECT_EQ(driver::unit().matrix.MatSetFunction(terminal, 13), 11);
    EXPECT_EQ(driver::unit().matrix.MatDisconnectTerminal(terminal), 11);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(heard().debug.empty());
    EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0, 1, 0}));
  }
}

TEST_F(MatrixBoardTest, FrequencyAndPeriodReportWhatTheBoardMakes) {
  ready();
  struct Case {
    const char* name;
    uint8_t function;
    double value;
    std::vector<int> setBytes;  // the decimal float of the frequency asked for
    double boardHz;             // what the board's divider makes of it
    double actual;              // as the board reports it back
  };
  const Case cases[] = {
      // 10 MHz / 1429, reported with three decimals.
      {"frequency", 19, 7000, {0, 0, 27, 88}, 1e7 / 1429, 6997.901},
      {"period", 20, 0.25, {0, 0, 0, 4}, 4, 1 / 4.0},
      // 1 / 0.003 s is 333.33 Hz: 10 MHz / 30000, reported as 333.3333.
      {"short period", 20, 0.003, {132, 50, 220, 213}, 1e7 / 30000, 1 / 333.3333},
      // No period: 10 Hz.
      {"period 0", 20, 0, {0, 0, 0, 10}, 10, 0.1},
      {"negative period", 20, -1, {0, 0, 0, 10}, 10, 0.1},
  };
  // Each set sends 48 with the four bytes and then 49. The reported value for a period function
  // (20) is the reciprocal of the board's reported frequency. For example, 0.25 s asks 4 Hz and
  // gets back 1/4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearSeen(board());
    double actual = -1;
    EXPECT_EQ(driver::unit().matrix.MatSetFreqOrPeriod(c.function, c.value, actual), 0);
    EXPECT_EQ(commands(), (std::vector<SeenCommand>{{48, c.setBytes}, {49, {}}}));
    EXPECT_TRUE(board().frequencyRunning());
    EXPECT_DOUBLE_EQ(board().frequencyHz(), c.boardHz);
    // The tolerance is relative, one part in 10^12 of the expected value.
    EXPECT_NEAR(actual, c.actual, 1e-12 * c.actual);
    // The frequency output switches no relays and is not traced.
    EXPECT_TRUE(supplySwitches().empty());
    EXPECT_TRUE(heard().debug.empty());
  }

  clearSeen(board());
  // Stopping sends 64, after which the frequency reads 0.
  EXPECT_EQ(driver::unit().matrix.MatStopFrequency(), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{64, {}}}));
  EXPECT_FALSE(board().frequencyRunning());
  double hz = -1;
  EXPECT_EQ(driver::unit().matrix.MatGetFrequency(hz), 0);
  EXPECT_EQ(hz, 0);
}

// The refused 20 MHz request still returns 0. The reported value and the board both stay at the
// earlier 1000 Hz.
TEST_F(MatrixBoardTest, ABoardThatRefusesAFrequencyKeepsItsOutputAndSaysSo) {
  ready();
  double actual = 0;
  ASSERT_EQ(driver::unit().matrix.MatSetFreqOrPeriod(19, 1000, actual), 0);
  // 20 MHz is beyond the board's divider.
  EXPECT_EQ(driver::unit().matrix.MatSetFreqOrPeriod(19, 20e6, actual), 0);
  EXPECT_DOUBLE_EQ(actual, 1000);
  EXPECT_DOUBLE_EQ(board().frequencyHz(), 1000);
}

TEST_F(MatrixBoardTest, OtherFunctionsHaveNoFrequencyOutput) {
  ready();
  // Functions 0, 1, 21, 30 and 31 are refused with 16. The caller's value is left as it was and
  // nothing is sent.
  for (uint8_t function : {0, 1, 21, 30, 31}) {
    SCOPED_TRACE(int(function));
    double actual = 42;
    EXPECT_EQ(driver::unit().matrix.MatSetFreqOrPeriod(function, 1000, actual), 16);
    EXPECT_EQ(actual, 42);
    EXPECT_TRUE(commands().empty());
  }
}

// The board is marked absent first, so start-up has to find it again. It finds the board at base
// 136 and sends 32, which is traced as disconnecting all terminals. A later disconnect-all sends
// 32 again and opens every route.
TEST_F(MatrixBoardTest, StartUpFindsTheBoardAndOpensBothGroups) {
  connected();
  driver::unit().board(BoardId::Mat).setPresent(false);
  board().clearCommands();
  heard().debug.clear();
  EXPECT_EQ(driver::unit().matrix.MatSetBaseAddress(), 0);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::Mat));
  EXPECT_EQ(board().base(), 136);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{32, {}}}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:Mat-SetBaseAddress",
                                                    "Ident=64, Inst=1, Base=136, Chk=True", ""},
                                                   {"8x8:Mat-DisconnectAllTerminals", "", ""}}));
  EXPECT_EQ(driver::unit().matrix.MatCheckStatus(), 0);
  BoardInfo info;
  EXPECT_EQ(driver::unit().matrix.MatGetInfo(info), 0);
  EXPECT_EQ(info.tag, "MAT");
  EXPECT_EQ(std::vector<int>({info.major, info.minor, info.revision}), std::vector<int>({1, 7, 2}));

  ASSERT_EQ(driver::unit().matrix.MatSetFunction(3, 17), 0);
  clearSeen(board());
  EXPECT_EQ(driver::unit().matrix.MatDisconnectAllTerminals(), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{32, {}}}));
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
  EXPECT_FALSE(board().anyRouted());
}

// Once start-up fails with 17 on an absent board, every call returns 0 and sends nothing. Both
// frequency and period report 0.
TEST_F(MatrixBoardTest, AMissingBoardAcceptsEverythingAndReadsNoFrequency) {
  connected();
  board().setAbsent(true);
  driver::unit().board(BoardId::Mat).setPresent(false);
  EXPECT_EQ(driver::unit().matrix.MatSetBaseAddress(), 17);
  clearSeen(board());
  EXPECT_EQ(driver::unit().matrix.MatSetFunction(3, 14), 0);
  EXPECT_EQ(driver::unit().matrix.MatDisconnectTerminal(3), 0);
  EXPECT_EQ(driver::unit().matrix.MatDisconnectAllTerminals(), 0);
  EXPECT_EQ(driver::unit().matrix.MatStopFrequency(), 0);
  double actual = -1;
  EXPECT_EQ(driver::unit().matrix.MatSetFreqOrPeriod(19, 1000, actual), 0);
  EXPECT_EQ(actual, 0);
  actual = -1;
  EXPECT_EQ(driver::unit().matrix.MatSetFreqOrPeriod(20, 0.5, actual), 0);
  EXPECT_EQ(actual, 0);
  EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace driver::test
