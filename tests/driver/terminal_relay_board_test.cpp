// The terminal relay board against the simulated unit: which relay groups, board functions,
// attenuator settings and lamp states reach the board, the relay supply around each relay
// command, the traces, the refusals, and the board's start-up, identity and health routines.
#include "driver/boards/terminal_relay_board.h"

#include <gtest/gtest.h>

#include <optional>

#include "driver/driver_state.h"
#include "driver/unit.h"
#include "tests/driver/relay_boards_fixture.h"

namespace driver::test {
namespace {

int termParams(int code) {
  switch (code) {
    case 0:
    case 112:
      return 2;
    case 16:
    case 48:
      return 1;
    default:
      return 0;
  }
}

class TerminalRelayBoardTest : public RelayBoardsFixture {
 protected:
  sim::TerminalRelayBoard& board() { return unit.terminalRelay(); }
  // A connected driver with the board at its base and in its safe state.
  void ready() {
    connected();
    ASSERT_EQ(driver::unit().term.TermSetBaseAddress(), 0);
    ASSERT_TRUE(driver::unit().isBoardPresent(BoardId::Term));
    clearSeen(board());
  }
  std::vector<SeenCommand> commands() { return seen(board(), termParams); }
};

TEST_F(TerminalRelayBoardTest, SetTerminalSendsTheRelayGroupAndBoardFunction) {
  ready();
  struct Case {
    uint8_t terminal, function;
    int group, boardFunction;
  };
  const Case cases[] = {
      {1, 1, 0, 0},  {1, 4, 0, 0},   {3, 2, 2, 1},  {3, 5, 2, 1},  {1, 3, 0, 2},  {1, 6, 0, 2},
      {2, 7, 1, 3},  {2, 10, 1, 3},  {1, 13, 0, 4}, {3, 14, 2, 4}, {2, 15, 1, 4}, {3, 16, 2, 4},
      {1, 17, 0, 4}, {2, 18, 1, 4},  {3, 28, 2, 4}, {4, 8, 6, 5},  {4, 11, 6, 5}, {5, 25, 5, 6},
      {9, 26, 3, 7}, {4, 9, 6, 8},   {4, 12, 6, 8}, {1, 27, 0, 9}, {6, 19, 7, 0}, {6, 20, 7, 0},
      {7, 21, 4, 0}, {10, 32, 4, 0}, {1, 29, 0, 0}, {7, 30, 4, 0}, {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "terminal " << int(c.terminal) << " function " << int(c.function));
    clearSeen(board());
    EXPECT_EQ(driver::unit().term.TermSetTerminal(c.terminal, c.function), 0);
    EXPECT_EQ(commands(), (std::vector<SeenCommand>{{0, {c.group, c.boardFunction}}}));
    EXPECT_EQ(board().path(static_cast<uint8_t>(c.group)), c.boardFunction);
    EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
    EXPECT_EQ(heard().debug,
              (std::vector<DebugLine>{
                  {"8x8:Term-SetTerminal",
                   "Term=" + std::to_string(c.group) + ", Func=" + std::to_string(c.boardFunction),
                   ""}}));
  }
  EXPECT_EQ(board().starvedCommands(), 0);
}

TEST_F(TerminalRelayBoardTest, TerminalsWithoutARelayGroupAreRefusedButTheSupplyStillCycles) {
  ready();
  for (uint8_t terminal : {0, 8, 11, 255}) {
    SCOPED_TRACE(int(terminal));
    clearSeen(board());
    EXPECT_EQ(driver::unit().term.TermSetTerminal(terminal, 1), 11);
    EXPECT_EQ(driver::unit().term.TermDisconnectTerminal(terminal), 11);
    EXPECT_EQ(driver::unit().term.TermSetLED(terminal, 1), 11);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(heard().debug.empty());
    // The relay operations raise and lower the supply; the lamp never touches it.
    EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0, 1, 0}));
  }
}

TEST_F(TerminalRelayBoardTest, DisconnectTerminalOpensOnlyItsGroup) {
  ready();
  ASSERT_EQ(driver::unit().term.TermSetTerminal(1, 1), 0);
  ASSERT_EQ(driver::unit().term.TermSetTerminal(6, 19), 0);
  clearSeen(board());
  EXPECT_EQ(driver::unit().term.TermDisconnectTerminal(6), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{16, {7}}}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:Term-DisconnectTerminal", "7", ""}}));
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
  EXPECT_EQ(board().path(7), std::nullopt);
  EXPECT_EQ(board().path(0), 0);
}

TEST_F(TerminalRelayBoardTest, AttenuatorSettingsAreSentAsTheyAre) {
  ready();
  for (uint8_t a : {3, 1, 2, 0}) {
    clearSeen(board());
    EXPECT_EQ(driver::unit().term.TermSetAttenuation(a), 0);
    EXPECT_EQ(commands(), (std::vector<SeenCommand>{{48, {a}}}));
    EXPECT_EQ(board().attenuation(), a);
    EXPECT_EQ(heard().debug,
              (std::vector<DebugLine>{{"8x8:Term-SetAttenuation", std::to_string(a), ""}}));
    EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
  }
  ASSERT_EQ(driver::unit().term.TermSetAttenuation(2), 0);
  clearSeen(board());
  EXPECT_EQ(driver::unit().term.TermSetAttenuation(4), 2);
  EXPECT_TRUE(commands().empty());
  EXPECT_TRUE(supplySwitches().empty());
  EXPECT_EQ(board().attenuation(), 2);
}

TEST_F(TerminalRelayBoardTest, LampsNeedNoSupplyAndTheDmmLampFollowsTheFourWireOne) {
  ready();
  struct Case {
    uint8_t terminal, state;
    std::vector<SeenCommand> sent;
  };
  const Case cases[] = {
      {5, 1, {{112, {5, 1}}, {112, {3, 1}}}},
      {1, 2, {{112, {0, 2}}}},
      {10, 1, {{112, {4, 1}}}},
      {9, 0, {{112, {3, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.terminal));
    clearSeen(board());
    EXPECT_EQ(driver::unit().term.TermSetLED(c.terminal, c.state), 0);
    EXPECT_EQ(commands(), c.sent);
    EXPECT_TRUE(supplySwitches().empty());
    const int group = c.sent.front().params[0];
    EXPECT_EQ(heard().debug,
              (std::vector<DebugLine>{
                  {"8x8:Term-SetLED",
                   "Term=" + std::to_string(group) + ", State=" + std::to_string(c.state), ""}}));
  }
  EXPECT_EQ(board().lamp(5), 1);
  EXPECT_EQ(board().lamp(0), 2);
  EXPECT_EQ(board().lamp(4), 1);
  EXPECT_EQ(board().lamp(3), 0);

  clearSeen(board());
  EXPECT_EQ(driver::unit().term.TermSetLED(1, 3), 2);
  EXPECT_TRUE(commands().empty());
}

TEST_F(TerminalRelayBoardTest, DmmConnectionsAreMadeTwice) {
  ready();
  EXPECT_EQ(driver::unit().term.TermConnectDMM(9), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{0, {3, 6}}, {0, {3, 6}}}));

  clearSeen(board());
  EXPECT_EQ(driver::unit().term.TermConnectDMM(5), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{0, {5, 6}}, {0, {5, 6}}, {0, {3, 6}}}));
  EXPECT_EQ(board().path(5), 6);
  EXPECT_EQ(board().path(3), 6);

  clearSeen(board());
  EXPECT_EQ(driver::unit().term.TermConnectDMMCurrent(), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{0, {3, 7}}}));
  EXPECT_EQ(board().path(3), 7);
}

TEST_F(TerminalRelayBoardTest, SafeStateOpensEveryGroupAndZeroesTheAttenuator) {
  ready();
  ASSERT_EQ(driver::unit().term.TermSetTerminal(1, 1), 0);
  ASSERT_EQ(driver::unit().term.TermSetTerminal(4, 9), 0);
  ASSERT_EQ(driver::unit().term.TermSetAttenuation(3), 0);
  clearSeen(board());
  EXPECT_EQ(driver::unit().term.TermDisconnectAllTerminals(), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{32, {}}, {48, {0}}}));
  EXPECT_FALSE(board().anyConnected());
  EXPECT_EQ(board().attenuation(), 0);
  // The attenuator raises and lowers the supply inside the outer raise.
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:Term-DisconnectAllTerminals", "", ""},
                                                   {"8x8:Term-SetAttenuation", "0", ""}}));
}

TEST_F(TerminalRelayBoardTest, StartUpFindsTheBoardAndLeavesItSafe) {
  connected();
  driver::unit().board(BoardId::Term).setPresent(false);
  board().clearCommands();
  heard().debug.clear();
  EXPECT_EQ(driver::unit().term.TermSetBaseAddress(), 0);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::Term));
  EXPECT_EQ(board().base(), 184);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{32, {}}, {48, {0}}}));
  EXPECT_EQ(heard().debug.front(),
            (DebugLine{"8x8:Term-SetBaseAddress", "Ident=131, Inst=1, Base=184, Chk=True", ""}));
  // The power-up restart was read away, so the health check finds nothing.
  EXPECT_EQ(driver::unit().term.TermCheckStatus(), 0);

  BoardInfo info;
  EXPECT_EQ(driver::unit().term.TermGetInfo(info), 0);
  EXPECT_EQ(info.tag, "TERM");
  EXPECT_TRUE(info.present);
  EXPECT_EQ(std::vector<int>({info.major, info.minor, info.revision}), std::vector<int>({2, 4, 1}));

  // A restart of its own drops the relays and shows once; a silent board is gone.
  ASSERT_EQ(driver::unit().term.TermSetTerminal(1, 1), 0);
  board().injectReset();
  EXPECT_FALSE(board().anyConnected());
  EXPECT_EQ(driver::unit().term.TermCheckStatus(), 53);
  EXPECT_EQ(driver::unit().term.TermCheckStatus(), 0);
  board().setSilent(true);
  EXPECT_EQ(driver::unit().term.TermCheckStatus(), 52);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::Term));
}

TEST_F(TerminalRelayBoardTest, AMissingBoardIsNotFoundAndThenAcceptsEverythingSilently) {
  connected();
  board().setAbsent(true);
  driver::unit().board(BoardId::Term).setPresent(false);
  EXPECT_EQ(driver::unit().term.TermSetBaseAddress(), 17);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::Term));

  clearSeen(board());
  EXPECT_EQ(driver::unit().term.TermSetTerminal(1, 1), 0);
  EXPECT_EQ(driver::unit().term.TermDisconnectTerminal(1), 0);
  EXPECT_EQ(driver::unit().term.TermSetAttenuation(1), 0);
  EXPECT_EQ(driver::unit().term.TermSetLED(5, 1), 0);
  EXPECT_EQ(driver::unit().term.TermConnectDMM(5), 0);
  EXPECT_EQ(driver::unit().term.TermDisconnectAllTerminals(), 0);
  EXPECT_TRUE(commands().empty());
  // Relay operations still switch the supply around the skipped commands.
  EXPECT_FALSE(supplySwitches().empty());
  BoardInfo info;
  EXPECT_EQ(driver::unit().term.TermGetInfo(info), 52);
  EXPECT_EQ(driver::unit().term.TermCheckStatus(), 0);
}

}  // namespace
}  // namespace driver::test
