// The AC synthesiser and AC high-frequency boards against their simulated boards: frequency
// codes, waveform and function tables, ranges, the decimal-float frequency of the
// high-frequency board, safe states and the command bytes that reached each board.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/boards/ac_high_frequency_board.h"
#include "driver/boards/ac_synthesiser_board.h"
#include "driver/boards/byte_codecs.h"
#include "driver/driver_state.h"
#include "driver/unit.h"
#include "sim/ac_high_frequency_board.h"
#include "sim/ac_synthesiser_board.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

// A command as the board saw it: the number and the parameter registers that mattered.
struct Seen {
  // Command number exactly as the simulated board logged it, compared unchanged.
  int code;
  // Only the leading parameter registers that seen() keeps for this code, so registers a command
  // leaves unused never affect a comparison.
  std::vector<int> params;
  // Defaulted equality compares code then params, which lets EXPECT_EQ compare whole vectors of
  // commands in one step.
  bool operator==(const Seen&) const = default;
};
// Prints a command as code(p1,p2,...), e.g. 2(16,39,0), so a failed vector comparison shows
// readable command lists.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  os << s.code << "(";
  for (size_t i = 0; i < s.params.size(); ++i) os << (i ? "," : "") << s.params[i];
  return os << ")";
}

// Each test gets a fresh process-wide driver unit plus simulated synthesiser and high-frequency
// boards on the controller's bus, all driven by the fixture clock.
class AcBoards : public DriverFixture {
 protected:
  AcBoards() {
    // The unit is reset before the simulated boards are attached, so nothing an earlier test left
    // in the unit is carried into this one.
    resetUnit();
    synth = std::make_unique<sim::AcSynthesiserBoard>(controller.bus(), clock);
    hiFreq = std::make_unique<sim::AcHighFrequencyBoard>(controller.bus(), clock);
  }
  // The driver's unit is process-wide: the next test starts from a new one.
  ~AcBoards() override { resetUnit(); }

  // Connects a driver, gives both boards their base addresses, then empties every record so a test
  // sees only the traffic of its own calls; a mask of 0 leaves the debug mask as it was.
  KVTavixPlus& started(int debugMask = 0) {
    if (debugMask) setDebugMask(debugMask);
    KVTavixPlus& d = makeDriver();
    EXPECT_EQ(call(d, kDispConnect), 0);
    // Both base-address calls must return 0, otherwise the boards are not set up for the checks
    // that follow.
    EXPECT_EQ(driver::unit().acSynth.ACSetBaseAddress(), 0);
    EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetBaseAddress(), 0);
    // Clearing happens after set-up because giving a base address already puts commands and supply
    // frames on the bus.
    synth->clearCommands();
    hiFreq->clearCommands();
    controller.clearFrames();
    heard().debug.clear();
    return d;
  }

  // The commands a board saw, each with its first `count` parameters (count by command).
  static std::vector<Seen> seen(const sim::BusModule& board, const std::function<int(int)>& count) {
    std::vector<Seen> out;
    for (const auto& c : board.commands()) {
      Seen s{c.code, {}};
      // Parameters are taken in order up to count(code), so a command keeps as many registers as
      // its code calls for and no more.
      for (int i = 0; i < count(c.code); ++i) s.params.push_back(c.params[i]);
      out.push_back(s);
    }
    return out;
  }
  std::vector<Seen> synthSeen() const {
    // Frequency (code 2) keeps three bytes, slave controller (code 0) two, anything else such as
    // relays (code 4) one; 50 Hz therefore shows as {2,{16,39,0}}.
    return seen(*synth, [](int code) { return code == 2 ? 3 : code == 0 ? 2 : 1; });
  }
  std::vector<Seen> hiFreqSeen() const {
    // Frequency (48) keeps four bytes, range (112) one, and any other code such as disconnect (16)
    // or frequency read (49) none.
    return seen(*hiFreq, [](int code) { return code == 48 ? 4 : code == 112 ? 1 : 0; });
  }
  // The switchable supply as it was raised (1) and lowered (0), in order.
  std::vector<int> supply() const {
    std::vector<int> out;
    // Only frames whose first byte is 0x26 are counted as supply switches; their second byte is
    // the level recorded.
    for (const std::string& f : controller.frames())
      if (static_cast<uint8_t>(f[0]) == 0x26) out.push_back(static_cast<uint8_t>(f[1]));
    return out;
  }
  bool readRegister(uint8_t addr) const {
    // True when any frame starts with 0x31 and names addr in its second byte, i.e. that register
    // was read during the test.
    for (const std::string& f : controller.frames())
      if (static_cast<uint8_t>(f[0]) == 0x31 && static_cast<uint8_t>(f[1]) == addr) return true;
    return false;
  }

  // Owned through pointers so the boards can be created after resetUnit() in the constructor.
  std::unique_ptr<sim::AcSynthesiserBoard> synth;
  std::unique_ptr<sim::AcHighFrequencyBoard> hiFreq;
};

// The code is the frequency times 200, rounded to the nearest step and sent as three bytes, least
// significant first: 50 Hz is 10000 = 39*256 + 16, giving {16,39,0}.
TEST_F(AcBoards, FrequencyTravelsInTwoHundredthsOfAHertzLeastSignificantByteFirst) {
  struct Case {
    double hz;
    std::vector<int> bytes;
    double reported;  // what ACGetFrequency and the board give
  };
  // 0.003*200 = 0.6 rounds to one step, reported as 0.005; 0.0024*200 = 0.48 rounds to none;
  // 83886.075*200 = 16777215 fills all three bytes with 255.
  const Case cases[] = {
      {50, {16, 39, 0}, 50.0},
      {0.003, {1, 0, 0}, 0.005},                // rounds up to one step
      {0.0024, {0, 0, 0}, 0.0},                 // rounds down to none
      {1000, {64, 13, 3}, 1000.0},              // 200 000
      {200, {64, 156, 0}, 200.0},               // 40 000
      {83886.075, {255, 255, 255}, 83886.075},  // the largest code
  };
  started();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    // Cleared every case so exactly one frequency command is expected each time.
    synth->clearCommands();
    EXPECT_EQ(driver::unit().acSynth.ACSetFrequency(c.hz), 0);
    EXPECT_EQ(synthSeen(), (std::vector<Seen>{{2, c.bytes}}));
    EXPECT_DOUBLE_EQ(driver::unit().acSynth.ACGetFrequency(), c.reported);
    EXPECT_DOUBLE_EQ(synth->frequencyHz(), c.reported);
  }

  // A frequency beyond three bytes, or below zero, would reach the board wrapped: refused.
  for (double bad : {83886.08, 1e6, -1.0}) {
    SCOPED_TRACE(bad);
    synth->clearCommands();
    // 83886.08*200 = 16777216 is one step past three bytes; the call returns 2, sends nothing and
    // keeps the last accepted 83886.075.
    EXPECT_EQ(driver::unit().acSynth.ACSetFrequency(bad), 2);
    EXPECT_TRUE(synth->commands().empty());
    EXPECT_DOUBLE_EQ(driver::unit().acSynth.ACGetFrequency(), 83886.075);
  }
}

// Every function sends relays (4), then the slave controller (0, first parameter 0), then its
// default frequency, in that order.
TEST_F(AcBoards, EachFunctionSetsRelaysSlaveControllerAndDefaultFrequency) {
  struct Case {
    uint8_t function;
    int relays, slave;
    std::vector<int> frequencyBytes;
    double hz;
    bool outputOn;
    int waveform;
  };
  const Case cases[] = {
      {3, 67, 71, {64, 13, 3}, 1000, true, 2},   // DC high volts: the converter drive
      {22, 67, 71, {64, 13, 3}, 1000, true, 2},  // high-voltage amplitude
      {6, 3, 67, {64, 156, 0}, 200, true, 1},    // AC high volts
      {4, 3, 65, {64, 156, 0}, 200, true, 1},    // AC volts
      {5, 3, 65, {64, 156, 0}, 200, true, 1},
      {10, 3, 65, {64, 156, 0}, 200, true, 1},  // AC currents
      {11, 3, 65, {64, 156, 0}, 200, true, 1},
      {12, 3, 65, {64, 156, 0}, 200, true, 1},
      {1, 0, 64, {0, 0, 0}, 0, false, 1},  // a function the synthesiser takes no part in
      {0, 0, 64, {0, 0, 0}, 0, false, 1},
  };
  started();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.function));
    // Start from another state so that every field is seen to change.
    ASSERT_EQ(driver::unit().acSynth.ACSetFunction(c.function == 3 ? 4 : 3), 0);
    synth->clearCommands();
    controller.clearFrames();
    EXPECT_EQ(driver::unit().acSynth.ACSetFunction(c.function), 0);
    EXPECT_EQ(synthSeen(),
              (std::vector<Seen>{{4, {c.relays}}, {0, {0, c.slave}}, {2, c.frequencyBytes}}));
    // The supply is raised once and lowered once around the whole three-command sequence, not once
    // per command.
    EXPECT_EQ(supply(), (std::vector<int>{1, 0}));
    EXPECT_EQ(synth->outputOn(), c.outputOn);
    EXPECT_EQ(synth->waveform(), c.waveform);
    EXPECT_DOUBLE_EQ(synth->frequencyHz(), c.hz);
    EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), c.waveform);
    EXPECT_DOUBLE_EQ(driver::unit().acSynth.ACGetFrequency(), c.hz);
    EXPECT_EQ(driver::unit().acSynth.state().outputOn, c.outputOn);
  }
}

// Waveform 2 adds 64 to the relay byte: on AC volts it goes from 3 to 67 and back to 3 for
// waveform 1.
TEST_F(AcBoards, WaveformChangesOnlyTheWaveformRelay) {
  started();
  ASSERT_EQ(driver::unit().acSynth.ACSetFunction(4), 0);
  ASSERT_EQ(driver::unit().acSynth.ACSetFrequency(50), 0);
  synth->clearCommands();
  controller.clearFrames();

  EXPECT_EQ(driver::unit().acSynth.ACSetWaveform(2), 0);
  EXPECT_EQ(synthSeen(), (std::vector<Seen>{{4, {67}}}));
  EXPECT_EQ(supply(), (std::vector<int>{1, 0}));
  EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), 2);
  EXPECT_EQ(synth->waveform(), 2);
  EXPECT_TRUE(synth->outputOn());
  EXPECT_DOUBLE_EQ(synth->frequencyHz(), 50);

  // An invalid waveform is refused and the board keeps what it had; the supply still goes
  // up and down.
  for (int16_t bad : {3, 0, -1}) {
    SCOPED_TRACE(bad);
    synth->clearCommands();
    controller.clearFrames();
    // Waveforms other than 1 and 2 return 30 and leave the board and the stored waveform on 2.
    EXPECT_EQ(driver::unit().acSynth.ACSetWaveform(bad), 30);
    EXPECT_TRUE(synth->commands().empty());
    EXPECT_EQ(supply(), (std::vector<int>{1, 0}));
    EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), 2);
    EXPECT_EQ(synth->waveform(), 2);
  }

  synth->clearCommands();
  EXPECT_EQ(driver::unit().acSynth.ACSetWaveform(1), 0);
  EXPECT_EQ(synthSeen(), (std::vector<Seen>{{4, {3}}}));
  EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), 1);

  // The converter functions force waveform 2; a new function starts again from waveform 1.
  ASSERT_EQ(driver::unit().acSynth.ACSetFunction(3), 0);
  EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), 2);
  ASSERT_EQ(driver::unit().acSynth.ACSetWaveform(1), 0);
  // Function 3 forces waveform 2 (relays 67); asking for waveform 1 afterwards drops the relay
  // byte to 3.
  EXPECT_EQ(synth->relayByte(), 3);
  ASSERT_EQ(driver::unit().acSynth.ACSetWaveform(2), 0);
  ASSERT_EQ(driver::unit().acSynth.ACSetFunction(5), 0);
  EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), 1);
  // The new function starts from waveform 1, so its relay byte is 3 even though waveform 2 had
  // just been set.
  EXPECT_EQ(synth->relayByte(), 3);
}

TEST_F(AcBoards, SynthesiserStartsInItsSafeStateWithoutResetRead) {
  // With this mask the base-address call writes the 8x8 trace line checked below.
  setDebugMask(8 + 128);
  KVTavixPlus& d = makeDriver();
  ASSERT_EQ(call(d, kDispConnect), 0);
  // The board powered up with something on its outputs.
  synth->injectReset();
  controller.clearFrames();
  heard().debug.clear();

  EXPECT_EQ(driver::unit().acSynth.ACSetBaseAddress(), 0);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::AC));
  // The safe state is the same triple that function 0 sends: relays 0, slave 64, frequency code 0.
  EXPECT_EQ(synthSeen(), (std::vector<Seen>{{4, {0}}, {0, {0, 64}}, {2, {0, 0, 0}}}));
  EXPECT_FALSE(synth->outputOn());
  EXPECT_EQ(synth->slaveByte(), 64);
  EXPECT_DOUBLE_EQ(driver::unit().acSynth.ACGetFrequency(), 0);
  EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), 1);
  // The power-up reset indication (B+5 = 181) is left for nobody to read.
  EXPECT_FALSE(readRegister(181));
  ASSERT_FALSE(heard().debug.empty());
  // The trace reports base 176 and no check; 176 + 5 = 181 is the register left unread above.
  EXPECT_EQ(heard().debug.front(),
            (DebugLine{"8x8:AC-SetBaseAddress", "Ident=71, Inst=0, Base=176, Chk=False", ""}));

  // The identity report is fixed and costs no traffic.
  controller.clearFrames();
  BoardInfo info;
  // The report comes from fixed values: tag AC, base 176, version 1.0.0, and no frames on the bus.
  EXPECT_EQ(driver::unit().acSynth.ACGetInfo(info), 0);
  EXPECT_EQ(info.tag, "AC");
  EXPECT_TRUE(info.present);
  EXPECT_EQ(info.base, 176);
  EXPECT_EQ(std::vector<int>({info.major, info.minor, info.revision}), std::vector<int>({1, 0, 0}));
  EXPECT_TRUE(controller.frames().empty());

  // Disconnect switches an active synthesiser off.
  ASSERT_EQ(driver::unit().acSynth.ACSetFunction(3), 0);
  synth->clearCommands();
  // Disconnecting after function 3 sends the safe triple again and returns the waveform to 1.
  EXPECT_EQ(driver::unit().acSynth.ACDisconnect(), 0);
  EXPECT_EQ(synthSeen(), (std::vector<Seen>{{4, {0}}, {0, {0, 64}}, {2, {0, 0, 0}}}));
  EXPECT_FALSE(synth->outputOn());
  EXPECT_EQ(synth->waveform(), 1);
}

TEST_F(AcBoards, AbsentSynthesiserIsSentNothingButKeepsItsSettings) {
  ASSERT_EQ(call(makeDriver(), kDispConnect), 0);
  // Marked absent after connecting, so later calls go through the absent path with no traffic.
  driver::unit().board(BoardId::AC).setPresent(false);
  controller.clearFrames();

  EXPECT_EQ(driver::unit().acSynth.ACSetFunction(4), 0);
  EXPECT_EQ(driver::unit().acSynth.ACSetFrequency(50), 0);
  EXPECT_EQ(driver::unit().acSynth.ACSetWaveform(2), 0);
  EXPECT_TRUE(synth->commands().empty());
  EXPECT_DOUBLE_EQ(driver::unit().acSynth.ACGetFrequency(), 50);
  EXPECT_EQ(driver::unit().acSynth.ACGetWaveform(), 2);
  // Validation still runs on an absent board: waveform 7 is refused with 30.
  EXPECT_EQ(driver::unit().acSynth.ACSetWaveform(7), 30);

  BoardInfo info;
  info.major = 9;
  // An absent board reports 52 and clears present, but leaves the other fields, such as major = 9,
  // as they were.
  EXPECT_EQ(driver::unit().acSynth.ACGetInfo(info), 52);
  EXPECT_FALSE(info.present);
  EXPECT_EQ(info.major, 9);
}

TEST_F(AcBoards, SynthesiserTraces) {
  // With this mask each level logs its own line: the public call with its argument, then the 8x8
  // line with the raw value, e.g. 200 Hz as code 40000 = 200*200.
  started(4 + 8 + 128);
  ASSERT_EQ(driver::unit().acSynth.ACSetFunction(6), 0);
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{
                               {"AC - SetFunction", "6", ""},
                               {"AC - SetRelays", "", ""},
                               {"8x8:AC-SetRelays", "3", ""},
                               {"8x8:AC-SetSlavePIC", "67", ""},
                               {"AC - SetFrequency", "200", ""},
                               {"8x8:AC-SetFrequency", "40000", ""},
                           }));
  heard().debug.clear();
  // 0.005 Hz is one step, traced as code 1; waveform 2 on AC high volts then traces relays 67.
  ASSERT_EQ(driver::unit().acSynth.ACSetFrequency(0.005), 0);
  ASSERT_EQ(driver::unit().acSynth.ACSetWaveform(2), 0);
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{
                               {"AC - SetFrequency", "0.005", ""},
                               {"8x8:AC-SetFrequency", "1", ""},
                               {"AC - SetWaveform", "2", ""},
                               {"AC - SetRelays", "", ""},
                               {"8x8:AC-SetRelays", "67", ""},
                           }));
}

TEST_F(AcBoards, HighFrequencyRangesAndFrequency) {
  started();
  // Each valid range 1 to 4 is sent as command 112 with the range as its one byte, inside one
  // supply raise and lower.
  for (uint8_t range = 1; range <= 4; ++range) {
    SCOPED_TRACE(static_cast<int>(range));
    hiFreq->clearCommands();
    controller.clearFrames();
    EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetRange(range), 0);
    EXPECT_EQ(hiFreqSeen(), (std::vector<Seen>{{112, {range}}}));
    EXPECT_EQ(supply(), (std::vector<int>{1, 0}));
    EXPECT_EQ(hiFreq->range(), range);
  }
  // A range the board does not have is refused before anything is switched.
  for (uint8_t bad : {0, 5, 255}) {
    SCOPED_TRACE(static_cast<int>(bad));
    hiFreq->clearCommands();
    controller.clearFrames();
    // Out-of-range values return 20 with no command and no supply switching, and the board keeps
    // range 4, the last valid one.
    EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetRange(bad), 20);
    EXPECT_TRUE(hiFreq->commands().empty());
    EXPECT_TRUE(supply().empty());
    EXPECT_EQ(hiFreq->range(), 4);
  }

  struct Case {
    double hz;
    std::vector<int> sent;
    double readBack;
  };
  // The last three bytes hold the digits and the first byte the power of ten: 1000 is 3*256 + 232
  // with power 0, and 1e7 goes as 1 000 000 = 15*65536 + 66*256 + 64 with first byte 1.
  const Case cases[] = {
      {1000, {0, 0, 3, 232}, 1000},
      // A reply is read as a negative power of ten, so 8 388 607 is the most it can say.
      {1e7, {1, 15, 66, 64}, 8388607},
      {1234.5, {129, 0, 48, 57}, 1234.5},
      {0.5, {129, 0, 0, 5}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    hiFreq->clearCommands();
    EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetFrequency(c.hz), 0);
    EXPECT_EQ(hiFreqSeen(), (std::vector<Seen>{{48, c.sent}}));
    EXPECT_DOUBLE_EQ(hiFreq->frequencyHz(), c.hz);

    hiFreq->clearCommands();
    double read = -1;
    // Reading sends command 49 with no parameters and decodes the board's reply.
    EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqGetFrequency(read), 0);
    EXPECT_EQ(hiFreqSeen(), (std::vector<Seen>{{49, {}}}));
    EXPECT_NEAR(read, c.readBack, 1e-9);
  }
}

TEST_F(AcBoards, HighFrequencySafeStateStatusAndAbsence) {
  setDebugMask(8 + 128);
  KVTavixPlus& d = makeDriver();
  ASSERT_EQ(call(d, kDispConnect), 0);
  controller.clearFrames();
  heard().debug.clear();

  // Giving the base address sends disconnect (16) inside a supply raise and lower, and reads the
  // reset register at 112 + 5 = 117.
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetBaseAddress(), 0);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::ACHiFreq));
  EXPECT_EQ(hiFreqSeen(), (std::vector<Seen>{{16, {}}}));
  EXPECT_FALSE(hiFreq->outputOn());
  EXPECT_EQ(supply(), (std::vector<int>{1, 0}));
  EXPECT_TRUE(readRegister(112 + 5));  // the power-up reset read away
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:AC HI FREQ-SetBaseAddress",
                                                    "Ident=72, Inst=1, Base=112, Chk=True", ""},
                                                   {"8x8:ACHiFreq-Disconnect", "", ""}}));

  BoardInfo info;
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqGetInfo(info), 0);
  EXPECT_EQ(info.tag, "ACHIFREQ");
  EXPECT_EQ(std::vector<int>({info.major, info.minor, info.revision}), std::vector<int>({1, 2, 0}));

  // Disconnect turns an active output off.
  ASSERT_EQ(driver::unit().acHiFreq.ACHiFreqSetRange(3), 0);
  // Setting a range switches the output on, which the following disconnect must turn off.
  EXPECT_TRUE(hiFreq->outputOn());
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqDisconnect(), 0);
  EXPECT_FALSE(hiFreq->outputOn());

  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqCheckStatus(), 0);
  hiFreq->injectReset();
  // The first check after a reset returns 53 and the reset is then consumed, so the next check
  // gives 0; a silent board gives 52 and is marked absent.
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqCheckStatus(), 53);
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqCheckStatus(), 0);
  hiFreq->setSilent(true);
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqCheckStatus(), 52);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::ACHiFreq));

  // Once absent: nothing is sent, the supply is left alone, the frequency reads as 0.
  hiFreq->setSilent(false);
  hiFreq->clearCommands();
  controller.clearFrames();
  // Once the board answers again the check returns 0, yet the calls below still send nothing and
  // the frequency reads back as 0.
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqCheckStatus(), 0);
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetRange(2), 0);
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetFrequency(1000), 0);
  double read = -1;
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqGetFrequency(read), 0);
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(hiFreq->commands().empty());
  EXPECT_TRUE(controller.frames().empty());
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqGetInfo(info), 52);
}

TEST_F(AcBoards, MissingHighFrequencyBoardIsNotFound) {
  hiFreq->setAbsent(true);
  writeSettings("[Unit]\nTest=1\n");
  KVTavixPlus& d = makeDriver();
  ASSERT_EQ(call(d, kDispConnect), 0);
  // With this settings file and the board missing, giving the base address returns 17 and the
  // board stays not present.
  EXPECT_EQ(driver::unit().acHiFreq.ACHiFreqSetBaseAddress(), 17);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::ACHiFreq));
}

// Every operation with the command numbers and parameter bytes it puts on its board.
TEST_F(AcBoards, CommandBytes) {
  struct Case {
    const char* name;
    std::function<uint8_t()> operation;
    std::vector<Seen> synthesiser;
    std::vector<Seen> highFrequency;
  };
  // The lambdas capture the unit by reference, so building the table sends nothing; each operation
  // runs only inside the loop.
  Unit& u = driver::unit();
  const Case cases[] = {
      {"ACSetFunction(3)",
       [&u] { return u.acSynth.ACSetFunction(3); },
       {{4, {67}}, {0, {0, 71}}, {2, {64, 13, 3}}},
       {}},
      {"ACSetFunction(6)",
       [&u] { return u.acSynth.ACSetFunction(6); },
       {{4, {3}}, {0, {0, 67}}, {2, {64, 156, 0}}},
       {}},
      {"ACSetFunction(0)",
       [&u] { return u.acSynth.ACSetFunction(0); },
       {{4, {0}}, {0, {0, 64}}, {2, {0, 0, 0}}},
       {}},
      {"ACSetFrequency(50)", [&u] { return u.acSynth.ACSetFrequency(50); }, {{2, {16, 39, 0}}}, {}},
      {"ACSetRelays", [&u] { return u.acSynth.ACSetRelays(); }, {{4, {0}}}, {}},
      {"ACSetSlavePIC", [&u] { return u.acSynth.ACSetSlavePIC(); }, {{0, {0, 64}}}, {}},
      {"ACSetWaveform(2)", [&u] { return u.acSynth.ACSetWaveform(2); }, {{4, {64}}}, {}},
      {"ACHiFreqDisconnect", [&u] { return u.acHiFreq.ACHiFreqDisconnect(); }, {}, {{16, {}}}},
      {"ACHiFreqSetRange(2)", [&u] { return u.acHiFreq.ACHiFreqSetRange(2); }, {}, {{112, {2}}}},
      {"ACHiFreqSetFrequency(-2.5)",
       [&u] { return u.acHiFreq.ACHiFreqSetFrequency(-2.5); },
       {},
       {{48, {129, 128, 0, 25}}}},
      {"ACHiFreqGetFrequency",
       [] {
         // A local out-parameter; only the command the call sends is compared, not the value read.
         double f = 0;
         return driver::unit().acHiFreq.ACHiFreqGetFrequency(f);
       },
       {},
       {{49, {}}}},
  };
  started();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from function 0 so relay bytes begin at 0; waveform 2 then shows as 64 and
    // relays as 0.
    ASSERT_EQ(driver::unit().acSynth.ACSetFunction(0), 0);
    synth->clearCommands();
    hiFreq->clearCommands();
    // Every operation must succeed, and then each board's log must match exactly, with an empty
    // list meaning that board saw nothing.
    EXPECT_EQ(c.operation(), 0);
    EXPECT_EQ(synthSeen(), c.synthesiser);
    EXPECT_EQ(hiFreqSeen(), c.highFrequency);
  }
}

}  // namespace
}  // namespace driver::test
