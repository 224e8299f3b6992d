// The board command channel against the simulated bus controller: the link check, failure
// counting, the register protocol and the shared per-board routines, asserted on the frames
// that reached the controller.
#include <gtest/gtest.h>

#include "driver/bexa_channel.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/board_routines.h"
#include "driver/boards/board_table.h"
#include "driver/unit.h"
#include "sim/generic_board.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

class BoardChannel : public DriverFixture {
 protected:
  // The unit is process-wide: each test starts from a new one and leaves a new one behind.
  BoardChannel() { resetUnit(); }
  ~BoardChannel() override { resetUnit(); }
  static BoardPort& port() { return driver::unit().port(); }
  // The frames the controller received, one word each: "W184=7" a register write, "R191" a
  // register read, "Check 125" a link check, "12V=1", "SPIOut=0", "ResetModules".
  std::vector<std::string> traffic() const {
    std::vector<std::string> out;
    for (const std::string& f : controller.frames()) {
      auto b = [&](size_t i) { return std::to_string(static_cast<uint8_t>(f[i])); };
      switch (static_cast<uint8_t>(f[0])) {
        case 0x22:
          out.push_back("Check " + b(1));
          break;
        case 0x26:
          out.push_back("12V=" + b(1));
          break;
        case 0x2C:
          out.push_back("SPIOut=" + b(1));
          break;
        case 0x30:
          out.push_back("W" + b(1) + "=" + b(2));
          break;
        case 0x31:
          out.push_back("R" + b(1));
          break;
        case 0x33:
          out.push_back("ResetModules");
          break;
        default:
          out.push_back("Command " + b(0));
          break;
      }
    }
    return out;
  }
  KVTavixPlus& connected() {
    KVTavixPlus& d = makeDriver();
    EXPECT_EQ(call(d, kDispConnect), 0);
    controller.clearFrames();
    return d;
  }
  sim::GenericBoard& addTerminalBoard() {
    board_ = std::make_unique<sim::GenericBoard>(controller.bus(), clock,
                                                 sim::BusModule::Identity{131, 1, 2, 3, 4});
    return *board_;
  }

 private:
  std::unique_ptr<sim::GenericBoard> board_;
};

TEST_F(BoardChannel, ConnectProvesTheLinkWithTheEchoOfTheSecondCheck) {
  KVTavixPlus& d = makeDriver();
  // The random byte is 0.5 x 250; the controller adds its echo addend.
  ASSERT_EQ(call(d, kDispConnect), 0);
  EXPECT_TRUE(d.Connected());
  EXPECT_EQ(traffic(), (std::vector<std::string>{"Check 125", "Check 125"}));

  // The second echo is wrong although the first was right.
  controller.clearFrames();
  controller.spoilEchoes(1, 1);
  EXPECT_EQ(call(d, kDispConnect), 9);
  EXPECT_FALSE(d.Connected());
  EXPECT_EQ(traffic(), (std::vector<std::string>{"Check 125", "Check 125"}));

  EXPECT_EQ(call(d, kDispConnect), 0);
}

TEST_F(BoardChannel, TheThirdConsecutiveFailureClosesTheLinkAndRaisesErrorOnce) {
  struct Case {
    const char* accesses;  // F a failed write, S a good one
    std::vector<int> errors;
    bool connectedAfter;
  };
  const Case cases[] = {
      {"FFF", {32}, false},
      {"FFSFF", {}, true},
      {"FFSFFF", {32}, false},
      {"FFFF", {32}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accesses);
    KVTavixPlus& d = connected();
    heard(heardCount() - 1).errors.clear();
    for (const char* a = c.accesses; *a; ++a) {
      const bool fail = *a == 'F';
      const bool open = d.Connected();
      controller.cutLink(fail);
      // Once the link is closed a write makes no traffic and reports success.
      EXPECT_EQ(BexaWriteByte(16, 1), fail && open ? 9 : 0);
    }
    controller.cutLink(false);
    EXPECT_EQ(heard(heardCount() - 1).errors, c.errors);
    EXPECT_EQ(d.Connected(), c.connectedAfter);
    if (!c.connectedAfter) {
      controller.clearFrames();
      EXPECT_EQ(BexaWriteByte(16, 1), 0);
      EXPECT_TRUE(traffic().empty());
    }
  }
}

TEST_F(BoardChannel, FailedWritesCountUntilTheLinkCloses) {
  KVTavixPlus& d = connected();
  controller.cutLink(true);
  EXPECT_EQ(BexaWriteByte(16, 1), 9);
  EXPECT_EQ(BexaWriteByte(16, 1), 9);
  EXPECT_EQ(BexaWriteByte(16, 1), 9);
  EXPECT_FALSE(d.Connected());
  EXPECT_EQ(BexaWriteByte(16, 1), 0);
  EXPECT_EQ(heard().errors, std::vector<int>{32});
}

TEST_F(BoardChannel, BaseAddressAssignment) {
  struct Case {
    const char* name;
    bool connect;
    bool testMode;
    std::optional<uint8_t> identAnswer;  // nothing: no board at all
    bool check;
    uint8_t result;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"link closed", false, false, std::nullopt, true, 17, 0.9, 1.6},
      {"link closed, test mode", false, true, std::nullopt, true, 17, 0.1, 0.2},
      {"no board", true, false, std::nullopt, true, 17, 0.9, 1.6},
      {"board answers", true, false, 202, true, 0, 0.1, 0.2},
      {"another kind of board", true, false, 0x55, true, 17, 0.9, 1.6},
      {"another kind, unchecked", true, false, 0x55, false, 0, 0.1, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(c.testMode ? "[Unit]\nTest=1\n" : "");
    KVTavixPlus& d = makeDriver();
    if (c.connect) {
      ASSERT_EQ(call(d, kDispConnect), 0);
    }
    std::unique_ptr<sim::GenericBoard> board;
    if (c.identAnswer) {
      board = std::make_unique<sim::GenericBoard>(controller.bus(), clock,
                                                  sim::BusModule::Identity{131, 1});
      if (*c.identAnswer != 202) board->setIdentCheckAnswer(*c.identAnswer);
    }
    controller.clearFrames();
    const int64_t start = clock.nowUs();
    EXPECT_EQ(BoardSetBaseAddress(port(), 131, 1, 184, c.check), c.result);
    EXPECT_GE(elapsedSeconds(start), c.minSeconds);
    EXPECT_LE(elapsedSeconds(start), c.maxSeconds);
    if (c.connect) {
      // Parameter 2 is instance 1 in bits 5..7 and 184 / 8 in bits 0..4.
      const std::vector<std::string> attempt{"W254=131", "W255=55", "W253=251", "R190"};
      const auto t = traffic();
      ASSERT_GE(t.size(), attempt.size());
      EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 4), attempt);
    } else {
      EXPECT_TRUE(traffic().empty());
    }
    call(d, kDispDisconnect);
  }
  EXPECT_EQ(BaseAddressParameter(0, 176), 22);
}

TEST_F(BoardChannel, CommandsWriteParametersThenTheCommand) {
  connected();
  addTerminalBoard();
  ASSERT_EQ(BoardSetBaseAddress(port(), 131, 1, 184, true), 0);
  controller.clearFrames();
  EXPECT_EQ(BoardSendCommand(port(), 184, 7, 2, {1, 2, 3, 4}), 0);
  EXPECT_EQ(traffic(), (std::vector<std::string>{"W185=1", "W186=2", "W184=7"}));

  controller.clearFrames();
  BoardBytes results{};
  EXPECT_EQ(BoardReadResults(port(), 184, 2, results), 0);
  EXPECT_EQ(traffic(), (std::vector<std::string>{"R191", "R185", "R186"}));
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 2);

  controller.clearFrames();
  EXPECT_TRUE(BoardCheckIdent(port(), 184, 202));
  EXPECT_EQ(traffic(), (std::vector<std::string>{"SPIOut=0", "R190"}));
}

TEST_F(BoardChannel, PausesAreTracedAndTakeTheirTime) {
  setDebugMask(16 + 128);
  connected();
  addTerminalBoard();
  heard().debug.clear();
  const int64_t start = clock.nowUs();
  EXPECT_EQ(BoardWaitReady(port(), 184), 0);
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"Sleep", "10", ""}}));
  EXPECT_GE(elapsedSeconds(start), 0.010);
}

TEST_F(BoardChannel, WithTheLinkClosedNothingIsSent) {
  makeDriver();
  addTerminalBoard();
  EXPECT_EQ(BoardSendCommand(port(), 184, 7, 2, {1, 2, 3, 4}), 0);
  EXPECT_FALSE(BoardCheckIdent(port(), 184, 202));
  uint8_t data = 77;
  EXPECT_EQ(BexaReadByte(190, data), 0);
  EXPECT_EQ(data, 77);
  EXPECT_TRUE(traffic().empty());
}

TEST_F(BoardChannel, WithoutTwelveVoltSwitchingTheSupplyStaysUp) {
  writeSettings("[Unit]\nDebug=160\nSwitch12V5V=0\n");
  makeDriver();
  connected();
  heard(1).debug.clear();
  EXPECT_EQ(BexaSet12VSwitchable(false), 0);
  EXPECT_EQ(traffic(), (std::vector<std::string>{"12V=1"}));
  EXPECT_EQ(heard(1).debug, (std::vector<DebugLine>{{"Bexa-BusSet12VSwitchable", "True", ""}}));
}

TEST_F(BoardChannel, SharedBoardRoutines) {
  setDebugMask(8 + 128);
  connected();
  sim::GenericBoard& board = addTerminalBoard();
  BoardAccess& term = driver::unit().board(BoardId::Term);
  driver::unit().board(BoardId::Term).setPresent(false);

  int safeStates = 0;
  heard(0).debug.clear();
  EXPECT_EQ(BoardRoutineSetBaseAddress(term,
                                       [&] {
                                         ++safeStates;
                                         return uint8_t{0};
                                       }),
            0);
  EXPECT_EQ(safeStates, 1);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::Term));
  EXPECT_EQ(heard(0).debug,
            (std::vector<DebugLine>{
                {"8x8:Term-SetBaseAddress", "Ident=131, Inst=1, Base=184, Chk=True", ""}}));
  // The power-up reset indication was read away after the safe state.
  EXPECT_EQ(traffic().back(), "R189");

  BoardInfo info;
  EXPECT_EQ(BoardRoutineGetInfo(term, info), 0);
  EXPECT_EQ(info.tag, "TERM");
  EXPECT_EQ(info.base, 184);
  EXPECT_EQ(std::vector<int>({info.major, info.minor, info.revision}), std::vector<int>({2, 3, 4}));

  auto hvTrip = [](uint8_t status) { return (status & 1) ? uint8_t{62} : uint8_t{0}; };
  EXPECT_EQ(BoardRoutineCheckStatus(term, hvTrip), 0);
  board.setStatusFlags(1);
  EXPECT_EQ(BoardRoutineCheckStatus(term, hvTrip), 62);
  board.injectReset();  // a reset outranks the board's own flags
  EXPECT_EQ(BoardRoutineCheckStatus(term, hvTrip), 53);
  EXPECT_EQ(BoardRoutineCheckStatus(term, hvTrip), 62);
  board.setSilent(true);  // a board that stopped answering outranks both
  EXPECT_EQ(BoardRoutineCheckStatus(term, hvTrip), 52);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::Term));
  EXPECT_EQ(BoardRoutineCheckStatus(term, hvTrip), 0);
  EXPECT_EQ(BoardRoutineGetInfo(term, info), 52);
}

}  // namespace
}  // namespace driver::test
