// The voltage source board's calibration commands against a simulated board whose answers the
// test chooses: factor addresses and their encodings, the refusals that send nothing, the unset
// marker both ways, the exchange before the first table access, the clearing sequence, the raw
// DAC limits, the factor subset, traces and pauses, and an absent board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/boards/voltage_source_board.h"
#include "driver/debug_trace.h"
#include "driver/unit.h"
#include "sim/voltage_source_board.h"
#include "tests/driver/driver_fixture.h"
#include "tests/driver/relay_boards_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A voltage source whose answers to chosen commands, and whose own status flags, the test sets.
class ScriptedSource : public sim::VoltageSourceBoard {
 public:
  using sim::VoltageSourceBoard::VoltageSourceBoard;
  std::map<uint8_t, std::vector<uint8_t>> answers;

 protected:
  // A scripted code returns success with the scripted bytes and never reaches the base class. That
  // lets a test feed a reading the simulated board would not produce by itself.
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override {
    const auto it = answers.find(code);
    if (it == answers.end()) return sim::VoltageSourceBoard::execute(code, params, results);
    for (size_t k = 0; k < it->second.size() && k < 4; ++k) results[k] = it->second[k];
    return true;
  }
};

// Gives the number of parameter bytes that count for each command code, so that commands()
// compares only those and ignores the rest of the four-byte block. A code that is not listed
// counts as having none; for example, 14, 17, 88 and 97 are recorded with empty params.
int vsrcParams(int code) {
  switch (code) {
    case 0:
    case 1:
    case 99:
    case 100:
      return 4;
    case 2:
    case 37:
    case 38:
    case 53:
    case 98:
      return 3;
    case 32:
    case 33:
    case 34:
    case 35:
    case 48:
    case 50:
    case 56:
    case 107:
    case 108:
      return 2;
    case 8:
    case 9:
    case 16:
    case 18:
    case 24:
    case 27:
    case 44:
    case 45:
    case 69:
    case 70:
    case 85:
    case 96:
    case 106:
      return 1;
    default:
      return 0;
  }
}

// Each test starts with a connected driver, a reset unit and a scripted board on the controller's
// bus. The commands and debug lines from that setup are wiped, so expectations see only what the
// test itself caused.
class VSrcCalibration : public DriverFixture {
 protected:
  void SetUp() override {
    // The mask is a sum of trace flags. The board-command and sleep traces it enables are what
    // linesOf() and the pause checks read from heard().debug.
    setDebugMask(kTraceBoardCommands + kTraceSleep + kTraceNoMessageBox);
    KVTavixPlus& d = makeDriver();
    ASSERT_EQ(::tavix::test::call(d, kDispConnect), 0);
    // The unit is reset before the board is attached to the bus, and reset again in TearDown so
    // the next test starts from scratch.
    resetUnit();
    board_ = std::make_unique<ScriptedSource>(controller.bus(), clock);
    // The base address must be set before any calibration command reaches the board. Its own
    // traffic is then discarded by clear().
    ASSERT_EQ(vsrc().VSrcSetBaseAddress(), 0);
    clear();
  }
  void TearDown() override { resetUnit(); }

  VoltageSourceBoard& vsrc() { return driver::unit().vsrc; }
  ScriptedSource& board() { return *board_; }
  // Empties both records, the board's command log and the heard debug lines. Every case calls it
  // first, so a case never sees the commands of the one before.
  void clear() {
    board_->clearCommands();
    heard().debug.clear();
  }
  // Trims each recorded command to its vsrcParams() bytes, so a recorded code 8 with params {1, x,
  // x, x} compares as {8, {1}}.
  std::vector<SeenCommand> commands() const {
    std::vector<SeenCommand> out;
    for (const auto& c : board_->commands()) {
      SeenCommand s{c.code, {}};
      for (int i = 0; i < vsrcParams(c.code); ++i) s.params.push_back(c.params[i]);
      out.push_back(s);
    }
    return out;
  }
  std::vector<DebugLine> linesOf(const std::string& method) {
    std::vector<DebugLine> out;
    for (const DebugLine& l : heard().debug)
      if (l.method == method) out.push_back(l);
    return out;
  }

 private:
  std::unique_ptr<ScriptedSource> board_;
};

// The four selector bytes handed to VSrcCalSetFactor and VSrcCalGetFactor. The cases use p1 values
// 0, 1 and 2; 3 selects nothing on this board.
struct Address {
  uint8_t p1, p2, p3, p4;
};
// Prints an address as "p1,p2,p3,p4" for the scoped traces.
std::ostream& operator<<(std::ostream& os, const Address& a) {
  return os << int(a.p1) << "," << int(a.p2) << "," << int(a.p3) << "," << int(a.p4);
}

// Result 0 means accepted and 2 means refused, and a refused write sends nothing. Worked
// encodings: -300 gives {129, 44}, where 128 marks the sign and 1*256+44 is 300; 32766 gives {127,
// 254}; 2.5 gives {0, 2} and 3.5 gives {0, 4}, halves going to even. The range and point factors
// are preceded by command 8 with 0 or 1, as the case lists.
TEST_F(VSrcCalibration, FactorWrites) {
  struct Case {
    Address at;
    double value;
    uint8_t result;
    std::vector<SeenCommand> sent;
  };
  const SeenCommand pos{8, {0}}, neg{8, {1}};
  const Case cases[] = {
      {{0, 0, 0, 0}, 2.5, 0, {{18, {1}}}},
      {{0, 0, 0, 0}, 0, 0, {{18, {0}}}},
      // Whole factors round halves to even; the magnitude is at most 32766.
      {{0, 1, 0, 0}, -300, 0, {{56, {129, 44}}}},
      {{0, 1, 0, 0}, 2.5, 0, {{56, {0, 2}}}},
      {{0, 1, 0, 0}, 32766, 0, {{56, {127, 254}}}},
      {{0, 1, 0, 0}, 32766.5, 2, {}},
      {{0, 10, 0, 0}, 3.5, 0, {{48, {0, 4}}}},
      {{0, 20, 0, 0}, -1, 0, {{50, {128, 1}}}},
      {{0, 30, 5, 0}, 7, 0, {{53, {5, 0, 7}}}},
      {{0, 30, 6, 0}, 7, 2, {}},
      {{0, 2, 0, 0}, 1, 2, {}},
      // Range factors of one polarity; tenths are rounded down.
      {{1, 20, 0, 0}, 100, 0, {pos, {32, {0, 100}}}},
      {{1, 21, 0, 0}, -100, 0, {neg, {32, {128, 100}}}},
      {{1, 22, 0, 0}, 1.26, 0, {pos, {33, {0, 12}}}},
      {{1, 23, 0, 0}, -1.21, 0, {neg, {33, {128, 13}}}},
      {{1, 22, 0, 0}, 3276.8, 2, {}},
      {{1, 25, 0, 0}, -0.5, 0, {neg, {34, {0, 0}}}},
      {{1, 26, 0, 0}, 0.05, 0, {pos, {35, {0, 0}}}},
      {{1, 27, 0, 0}, -3276.6, 0, {neg, {35, {255, 254}}}},
      // Point factors: the unset marker, a limit of 22 000, halves rounded up.
      {{1, 40, 3, 0}, -1.0, 0, {pos, {37, {3, 255, 255}}}},
      {{1, 40, 3, 0}, 22000, 2, {}},
      {{1, 42, 9, 0}, 21999.5, 0, {neg, {37, {9, 85, 240}}}},
      {{1, 40, 10, 0}, 5, 2, {}},
      {{1, 40, 0, 0}, -0.6, 2, {}},  // rounds to -1, which is not the marker itself
      {{1, 41, 2, 0}, -2.5, 0, {pos, {38, {2, 128, 2}}}},
      {{1, 43, 0, 0}, 32766, 2, {}},
      {{1, 44, 0, 0}, 1, 2, {}},
      // Table entries: index 0..14 in P4, point 0..3 in P3.
      {{2, 0, 0, 14}, 65534.4, 0, {{98, {14, 255, 254}}}},
      {{2, 0, 0, 14}, 65534.5, 2, {}},
      {{2, 0, 0, 15}, 1, 2, {}},
      {{2, 0, 0, 0}, -1, 0, {{98, {0, 255, 255}}}},
      {{2, 1, 3, 14}, 2.5, 0, {{99, {14, 3, 0, 2}}}},
      {{2, 1, 4, 14}, 1, 2, {}},
      {{2, 1, 0, 0}, -1, 0, {{99, {0, 0, 255, 255}}}},
      {{2, 1, 0, 0}, 65536, 2, {}},
      {{2, 2, 3, 1}, -0.5, 0, {{100, {1, 3, 0, 0}}}},
      {{2, 2, 0, 0}, 32766, 2, {}},
      {{2, 3, 0, 0}, 1, 2, {}},
      // Nothing of this board; values that are no number.
      {{3, 0, 0, 0}, 1, 0, {}},
      {{1, 20, 0, 0}, kNaN, 2, {}},
      {{0, 0, 0, 0}, kInf, 2, {}},
      {{2, 0, 0, 0}, -kInf, 2, {}},
  };
  // Each case is cleared first so that commands() holds exactly that call's traffic.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << ": " << c.value);
    clear();
    // The false last argument means this is not the first table access, so no exchange comes
    // before the write.
    EXPECT_EQ(vsrc().VSrcCalSetFactor(1, c.at.p1, c.at.p2, c.at.p3, c.at.p4, c.value, false),
              c.result);
    EXPECT_EQ(commands(), c.sent);
  }
}

// Decoded readings, for example: {129, 44} reads as -300. {128, 13} at range factor 22 reads as
// -1.3, counted in tenths. {128, 1} at point factor 42 reads as 128*256+1 = 32769, unsigned. {255,
// 255} at code 108 reads as -32767.
TEST_F(VSrcCalibration, FactorReads) {
  struct Case {
    Address at;
    std::vector<uint8_t> answer;
    uint8_t result;
    std::vector<SeenCommand> sent;
    double value;  // what comes back; on a refusal the value passed in stays
  };
  const SeenCommand pos{8, {0}}, neg{8, {1}};
  const Case cases[] = {
      {{0, 1, 0, 0}, {129, 44}, 0, {{88, {}}}, -300},
      {{0, 10, 0, 0}, {0, 7}, 0, {{80, {}}}, 7},
      {{0, 20, 0, 0}, {0, 7}, 0, {{82, {}}}, 7},
      {{0, 30, 200, 0}, {0, 7}, 0, {{85, {200}}}, 7},
      {{1, 10, 0, 0}, {12}, 0, {{76, {}}}, 12},
      {{1, 11, 0, 0}, {3}, 0, {{77, {}}}, 3},
      {{1, 20, 0, 0}, {0, 100}, 0, {pos, {64, {}}}, 100},
      {{1, 21, 0, 0}, {128, 100}, 0, {neg, {64, {}}}, -100},
      {{1, 22, 0, 0}, {128, 13}, 0, {pos, {65, {}}}, -1.3},
      {{1, 25, 0, 0}, {0, 5}, 0, {neg, {66, {}}}, 5},
      {{1, 27, 0, 0}, {0, 5}, 0, {neg, {67, {}}}, 0.5},
      // The marker entries: the unset pair reads as -1, anything else unsigned.
      {{1, 40, 3, 0}, {255, 255}, 0, {pos, {69, {3}}}, -1},
      {{1, 42, 9, 0}, {128, 1}, 0, {neg, {69, {9}}}, 32769},
      {{1, 40, 10, 0}, {}, 2, {}, 42},
      {{1, 43, 0, 0}, {128, 1}, 0, {neg, {70, {0}}}, -1},
      {{1, 41, 10, 0}, {}, 2, {}, 42},
      {{2, 0, 0, 14}, {255, 255}, 0, {{106, {14}}}, -1},
      {{2, 0, 0, 14}, {0, 99}, 0, {{106, {14}}}, 99},
      {{2, 0, 0, 15}, {}, 2, {}, 42},
      {{2, 1, 0, 14}, {255, 255}, 0, {{107, {14, 0}}}, -1},
      {{2, 1, 4, 14}, {}, 2, {}, 42},
      {{2, 2, 3, 1}, {255, 255}, 0, {{108, {1, 3}}}, -32767},
      {{0, 2, 0, 0}, {}, 2, {}, 42},
      {{1, 12, 0, 0}, {}, 2, {}, 42},
      {{3, 0, 0, 0}, {}, 0, {}, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at);
    clear();
    board().answers.clear();
    // The answer is scripted on the code of the last expected command, the one that reads. A
    // polarity command 8 before it keeps the simulated board's own handling. Refused cases list no
    // commands, so nothing is scripted for them.
    if (!c.sent.empty()) board().answers[c.sent.back().code] = c.answer;
    // 42 serves as a sentinel: refusals and the empty p1=3 group must leave it untouched.
    double value = 42;
    EXPECT_EQ(vsrc().VSrcCalGetFactor(1, c.at.p1, c.at.p2, c.at.p3, c.at.p4, value, false),
              c.result);
    EXPECT_EQ(commands(), c.sent);
    EXPECT_EQ(value, c.value);
  }
}

// When the first argument is true, a table access is preceded by 97, then by 96 carrying the byte
// that 97 answered. Later accesses, non-table factors and refused addresses get no exchange.
TEST_F(VSrcCalibration, TheFirstTableAccessAfterASelectionExchangesTheBoardsByteFirst) {
  // 77 is an arbitrary byte, easy to recognise when it comes back as the parameter of 96.
  board().answers[97] = {77};
  struct Case {
    const char* name;
    bool write;
    Address at;
    bool first;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"write, first", true, {2, 0, 0, 1}, true, {97, 96, 98}},
      {"write, later", true, {2, 0, 0, 1}, false, {98}},
      {"read, first", false, {2, 2, 0, 1}, true, {97, 96, 108}},
      {"read, later", false, {2, 2, 0, 1}, false, {108}},
      // Only the table entries need it.
      {"range factor, first", true, {1, 20, 0, 0}, true, {8, 32}},
      {"refused, first", true, {2, 0, 0, 15}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    double value = 1;
    if (c.write)
      vsrc().VSrcCalSetFactor(1, c.at.p1, c.at.p2, c.at.p3, c.at.p4, value, c.first);
    else
      vsrc().VSrcCalGetFactor(1, c.at.p1, c.at.p2, c.at.p3, c.at.p4, value, c.first);
    std::vector<int> codes;
    for (const SeenCommand& s : commands()) codes.push_back(s.code);
    EXPECT_EQ(codes, c.codes);
    // Only the exchanging cases send three commands. In those, the middle command must carry the
    // byte answered to 97.
    if (c.codes.size() == 3) {
      EXPECT_EQ(commands()[1], (SeenCommand{96, {77}}));
    }
  }
}

TEST_F(VSrcCalibration, ClearingKeepsOrResetsThenClearsEveryRangesTables) {
  // The 18 answered to command 14 is the range in force. The final command 9 must select it again.
  board().answers[14] = {18};
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep" : "reset");
    clear();
    ASSERT_EQ(vsrc().VSrcCalClearFactors(4, keep), 0);
    const std::vector<SeenCommand> seen = commands();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), (SeenCommand{14, {}}));
    size_t at = 1;
    if (!keep) {
      // Without keep, command 24 with 0x5A follows right after 14. It is traced once as
      // CalResetAll and followed by a 10000 ms sleep.
      EXPECT_EQ(seen[at++], (SeenCommand{24, {0x5A}}));
      EXPECT_EQ(linesOf("8x8:VSrc-CalResetAll").size(), 1u);
    } else {
      EXPECT_TRUE(linesOf("8x8:VSrc-CalResetAll").empty());
    }
    // The board is given ten seconds to reset its factor store.
    const std::vector<DebugLine> sleeps = linesOf("Sleep");
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), DebugLine{"Sleep", "10000", ""}),
              keep ? 0 : 1);
    // Every board range gets its set and kind; fifteen of them have their tables cleared.
    size_t ranges = 0, cleared = 0;
    for (size_t i = at; i < seen.size(); ++i) {
      if (seen[i].code == 9) ++ranges;
      if (seen[i].code == 98 && seen[i].params[0] == 0) ++cleared;
    }
    // 61 = 60 ranges, 0 through 59, plus the closing reselection of range 18.
    EXPECT_EQ(ranges, 61u);  // 0..59, then the range in force again
    EXPECT_EQ(cleared, 15u);
    // Ranges times (9, 44, 45), plus 15 tabled ranges times 15 indexes times (one 98 and four 99),
    // plus the final 9. With keep this is 1 + 180 + 1125 + 1 = 1307 commands.
    EXPECT_EQ(seen.size(), at + 60 * 3 + 15 * 15 * 5 + 1);
    EXPECT_EQ(seen.back(), (SeenCommand{9, {18}}));

    // Range 16: set 1, kind 2, then each index with its four points.
    std::vector<SeenCommand> expected{{9, {16}}, {44, {1}}, {45, {2}}};
    for (int i = 0; i <= 14; ++i) {
      expected.push_back({98, {i, 255, 255}});
      for (int j = 0; j <= 3; ++j) expected.push_back({99, {i, j, 255, 255}});
    }
    const auto start = std::find(seen.begin(), seen.end(), SeenCommand{9, {16}});
    ASSERT_NE(start, seen.end());
    EXPECT_EQ(std::vector<SeenCommand>(start, start + expected.size()), expected);
    // Ranges with a set but no tables, and ranges with neither.
    struct Selection {
      int range, set, kind;
    };
    // These ranges are spot-checked only for the two commands that follow their selection, whether
    // or not any tables follow them.
    const Selection selections[] = {{13, 0, 1}, {39, 5, 1}, {7, 5, 0},
                                    {0, 0, 0},  {59, 0, 0}, {34, 17, 1}};
    for (const Selection& s : selections) {
      SCOPED_TRACE(s.range);
      const auto r = std::find(seen.begin(), seen.end(), SeenCommand{9, {s.range}});
      ASSERT_NE(r, seen.end());
      EXPECT_EQ(r[1], (SeenCommand{44, {s.set}}));
      EXPECT_EQ(r[2], (SeenCommand{45, {s.kind}}));
    }
  }
}

// The ladder must be 0 through 63 and the DAC value 0 through 65535; anything outside either range
// returns 2 and sends nothing. The value goes as a high and a low byte: 65535 as {255, 255}, and
// 4660 as 18*256+52.
TEST_F(VSrcCalibration, RawDacAndSubset) {
  struct Case {
    uint8_t ladder;
    int32_t dac;
    uint8_t result;
    std::vector<SeenCommand> sent;
  };
  const Case cases[] = {
      {63, 65535, 0, {{2, {63, 255, 255}}}},
      {0, 0, 0, {{2, {0, 0, 0}}}},
      {64, 0, 2, {}},
      {0, 65536, 2, {}},
      {0, -1, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.ladder) << " " << c.dac);
    clear();
    EXPECT_EQ(vsrc().VSrcSetDACLevel(c.ladder, c.dac), c.result);
    EXPECT_EQ(commands(), c.sent);
  }
  clear();
  ASSERT_EQ(vsrc().VSrcSetDACLevel(5, 4660), 0);
  EXPECT_EQ(heard().debug,
            (std::vector<DebugLine>{{"8x8:VSrc-SetDACLevel", "Ladder=5, DACHI=18, DACLO=52", ""}}));

  // Command 12 answers with the ladder, then the DAC high and low bytes. {7, 18, 52} gives ladder
  // 7 and DAC 4660.
  board().answers[12] = {7, 18, 52};
  clear();
  uint8_t ladder = 0;
  int32_t dac = 0;
  ASSERT_EQ(vsrc().VSrcGetDACLevel(ladder, dac), 0);
  EXPECT_EQ(ladder, 7);
  EXPECT_EQ(dac, 4660);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{12, {}}}));
  EXPECT_EQ(linesOf("8x8:VSrc-GetDACLevel"),
            (std::vector<DebugLine>{{"8x8:VSrc-GetDACLevel", "", "DACHI=18, DACLO=52"}}));

  clear();
  // The subset is written with command 27 and read back from the answer to command 28.
  ASSERT_EQ(vsrc().VSrcSetCalFactorSubset(3), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{27, {3}}}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:VSrc-SetCalFactorSubset", "3", ""}}));
  board().answers[28] = {4};
  uint8_t subset = 0;
  ASSERT_EQ(vsrc().VSrcGetCalFactorSubset(subset), 0);
  EXPECT_EQ(subset, 4);
}

TEST_F(VSrcCalibration, ModeCommandsTracesAndTheWritePause) {
  // Nothing is cleared before this call, because SetUp already did. Entering calibration sends 16
  // with 0xA5, and leaving it sends 17.
  ASSERT_EQ(vsrc().VSrcEnterCalMode(), 0);
  ASSERT_EQ(vsrc().VSrcLeaveCalMode(), 0);
  EXPECT_EQ(commands(), (std::vector<SeenCommand>{{16, {0xA5}}, {17, {}}}));
  EXPECT_EQ(linesOf("8x8:VSrc-EnterCalMode").size(), 1u);
  EXPECT_EQ(linesOf("8x8:VSrc-LeaveCalMode").size(), 1u);

  clear();
  ASSERT_EQ(vsrc().VSrcCalSetFactor(1, 0, 1, 0, 0, 5, false), 0);
  // A write gives the board 5 ms to store the factor; a read does not.
  const std::vector<DebugLine> sleeps = linesOf("Sleep");
  // A successful write sleeps 5 ms; the check looks only for that sleep among the traced ones.
  EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), DebugLine{"Sleep", "5", ""}), sleeps.end());
  clear();
  double value = 0;
  ASSERT_EQ(vsrc().VSrcCalGetFactor(1, 0, 1, 0, 0, value, false), 0);
  // A read must not sleep 5 ms at all.
  for (const DebugLine& l : linesOf("Sleep")) EXPECT_NE(l.params, "5");
}

TEST_F(VSrcCalibration, AnAbsentBoardGetsNothingAndEverythingSucceeds) {
  // With the board marked absent, every call below returns 0 without sending anything, and reads
  // leave their outputs to the driver.
  driver::unit().board(BoardId::VSrc).setPresent(false);
  double value = 42;
  uint8_t ladder = 9, subset = 9;
  int32_t dac = 9;
  EXPECT_EQ(vsrc().VSrcEnterCalMode(), 0);
  EXPECT_EQ(vsrc().VSrcCalSetFactor(1, 2, 0, 0, 0, 5, true), 0);
  EXPECT_EQ(vsrc().VSrcCalGetFactor(1, 2, 0, 0, 0, value, true), 0);
  EXPECT_EQ(vsrc().VSrcCalClearFactors(1, false), 0);
  EXPECT_EQ(vsrc().VSrcSetDACLevel(1, 1), 0);
  EXPECT_EQ(vsrc().VSrcGetDACLevel(ladder, dac), 0);
  EXPECT_EQ(vsrc().VSrcSetCalFactorSubset(1), 0);
  EXPECT_EQ(vsrc().VSrcGetCalFactorSubset(subset), 0);
  EXPECT_EQ(vsrc().VSrcLeaveCalMode(), 0);
  EXPECT_TRUE(commands().empty());
  // Refusals stay refusals.
  EXPECT_EQ(vsrc().VSrcCalSetFactor(1, 2, 0, 0, 15, 5, true), 2);
  EXPECT_EQ(vsrc().VSrcSetDACLevel(64, 1), 2);
}

}  // namespace
}  // namespace driver::test
