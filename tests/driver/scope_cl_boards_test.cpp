// The time-marker board, the BNC amplitude socket (whose paths the time-marker board carries)
// and the capacitance/inductance board: the bytes that reach the boards, what is reported
// back, the refusals, the failures that must not change what is reported, and the terminal
// methods that drive them.
#include "driver/boards/bnc_time_cl_boards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "driver/boards/board_port.h"
#include "driver/error_codes.h"
#include "driver/unit.h"
#include "tests/driver/unit_fixture.h"

namespace driver::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr uint8_t kTimeBase = 216, kBncBase = 200;
constexpr uint8_t kFrameWrite = 0x30, kFrameRead = 0x31, kFrameSupply = 0x26;

struct Sent {
  int code;
  std::vector<int> params;
  bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  os << s.code << "(";
  for (size_t i = 0; i < s.params.size(); ++i) os << (i ? "," : "") << s.params[i];
  return os << ")";
}

int timeParams(int code) {
  return code == 0 ? 4 : code == 16 ? 3 : 0;
}
int clParams(int code) {
  return code == 0 || code == 16 ? 1 : 0;
}

class ScopeClBoards : public UnitFixture {
 protected:
  // Connected with board operations and board commands traced; both boards found.
  void ready() {
    connected(4 + 8);
    ASSERT_EQ(driver::unit().timeMarker.TimeSetBaseAddress(), 0);
    ASSERT_EQ(driver::unit().cl.CLSetBaseAddress(), 0);
    clear();
  }
  void clear() {
    unit.timeMarker().clearCommands();
    unit.capacitanceInductance().clearCommands();
    unit.controller().clearFrames();
    heard().debug.clear();
  }
  static std::vector<Sent> sent(const sim::BusModule& board, int (*paramsUsed)(int)) {
    std::vector<Sent> out;
    for (const auto& c : board.commands()) {
      Sent s{c.code, {}};
      for (int i = 0; i < paramsUsed(c.code); ++i) s.params.push_back(c.params[i]);
      out.push_back(s);
    }
    return out;
  }
  std::vector<Sent> timeSent() { return sent(unit.timeMarker(), timeParams); }
  std::vector<Sent> clSent() { return sent(unit.capacitanceInductance(), clParams); }
  // 1 raised, 0 lowered.
  std::vector<int> supplySwitches() {
    std::vector<int> out;
    for (const std::string& f : unit.controller().frames())
      if (static_cast<uint8_t>(f[0]) == kFrameSupply) out.push_back(static_cast<uint8_t>(f[1]));
    return out;
  }
  int accessesOfBncBoard() {
    int n = 0;
    for (const std::string& f : unit.controller().frames()) {
      const auto op = static_cast<uint8_t>(f[0]), addr = static_cast<uint8_t>(f[1]);
      if ((op == kFrameWrite || op == kFrameRead) && addr >= kBncBase && addr < kBncBase + 8) ++n;
    }
    return n;
  }
};

TEST_F(ScopeClBoards, PeriodsAreMadeAsTheStandardFrequencyBelowThem) {
  ready();
  struct Case {
    uint8_t function;
    double value;
    std::vector<int> frequency;  // the decimal float sent with command 0
    double actual;
  };
  const Case cases[] = {
      {31, 1e-8, {2, 15, 66, 64}, 1e-8},       // 100 MHz, read back as such
      {31, 9e-9, {0, 0, 0, 0}, 0},             // too short: no output, period 0
      {31, 10, {129, 0, 0, 1}, 10},            // 0.1 Hz
      {31, 9.9, {129, 0, 0, 2}, 5},            // not above 9.9 s: 0.2 Hz
      {31, 1, {0, 0, 0, 1}, 1},                // above 0.9 s: 1 Hz
      {31, 0.0009, {0, 0, 7, 208}, 1 / 2e3},   // not above 0.9 ms: 2 kHz
      {31, 2.5e-7, {0, 76, 75, 64}, 1 / 5e6},  // 5 MHz
      {31, -1, {0, 0, 0, 0}, 0},
      {30, 100e6, {2, 15, 66, 64}, 100e6},
      {30, 1234.5, {129, 0, 48, 57}, 1234.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.function) << " " << c.value);
    clear();
    double actual = -1;
    EXPECT_EQ(driver::unit().timeMarker.TimeSetFreqOrPeriod(c.function, c.value, actual), 0);
    EXPECT_EQ(timeSent(), (std::vector<Sent>{{0, c.frequency}, {1, {}}}));
    EXPECT_DOUBLE_EQ(actual, c.actual);
    const double made = c.function == 30 ? c.actual : c.actual != 0 ? 1 / c.actual : 0;
    EXPECT_DOUBLE_EQ(unit.timeMarker().frequencyHz(), made);
    EXPECT_EQ(unit.timeMarker().running(), made > 0);
    // Frequencies switch no relays and are not traced.
    EXPECT_TRUE(supplySwitches().empty());
    EXPECT_TRUE(heard().debug.empty());
  }
}

TEST_F(ScopeClBoards, FrequencyRefusalsSendNothing) {
  ready();
  struct Case {
    uint8_t function;
    double value;
    uint8_t result;
  };
  const Case cases[] = {
      {19, 1000, 16}, {20, 1e-3, 16}, {21, 1000, 16}, {30, kNaN, 2},
      {30, kInf, 2},  {31, kNaN, 2},  {31, -kInf, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.function) << " " << c.value);
    double actual = 42;
    EXPECT_EQ(driver::unit().timeMarker.TimeSetFreqOrPeriod(c.function, c.value, actual), c.result);
    EXPECT_EQ(actual, 42);
  }
  EXPECT_TRUE(timeSent().empty());
}

TEST_F(ScopeClBoards, DutyCycleCodeTravelsInThreeBytes) {
  ready();
  struct Case {
    uint32_t count;
    uint8_t result;
    std::vector<Sent> sent;
  };
  const Case cases[] = {
      {500'000, 0, {{16, {7, 161, 32}}}},
      {0, 0, {{16, {0, 0, 0}}}},
      {16'777'215, 0, {{16, {255, 255, 255}}}},
      {16'777'216, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    clear();
    EXPECT_EQ(driver::unit().timeMarker.TimeSetCount(c.count), c.result);
    EXPECT_EQ(timeSent(), c.sent);
    if (c.result == 0) EXPECT_EQ(unit.timeMarker().count(), c.count);
  }
  ASSERT_EQ(driver::unit().timeMarker.TimeSetCount(500'000), 0);
  clear();
  uint32_t count = 0;
  EXPECT_EQ(driver::unit().timeMarker.TimeGetCount(count), 0);
  EXPECT_EQ(count, 500'000u);
  EXPECT_EQ(timeSent(), (std::vector<Sent>{{17, {}}}));
}

TEST_F(ScopeClBoards, StopAndDisconnectAreTheSafeStates) {
  connected(4 + 8);
  ASSERT_EQ(driver::unit().timeMarker.TimeSetBaseAddress(), 0);
  ASSERT_EQ(driver::unit().cl.CLSetBaseAddress(), 0);
  EXPECT_EQ(timeSent(), (std::vector<Sent>{{48, {}}}));
  EXPECT_EQ(clSent(), (std::vector<Sent>{{48, {}}}));
  double actual = 0;
  ASSERT_EQ(driver::unit().timeMarker.TimeSetFreqOrPeriod(30, 1e6, actual), 0);
  ASSERT_EQ(driver::unit().cl.CLSetOutput(18, 1e-3, actual, true), 0);
  ASSERT_TRUE(unit.timeMarker().running());
  ASSERT_TRUE(unit.capacitanceInductance().standard().has_value());
  clear();
  EXPECT_EQ(driver::unit().timeMarker.TimeStop(), 0);
  EXPECT_EQ(driver::unit().cl.CLDisconnect(), 0);
  EXPECT_FALSE(unit.timeMarker().running());
  EXPECT_FALSE(unit.capacitanceInductance().standard().has_value());
  EXPECT_EQ(timeSent(), (std::vector<Sent>{{48, {}}}));
  EXPECT_EQ(clSent(), (std::vector<Sent>{{48, {}}}));
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"8x8:CL-Disconnect", "", ""}}));
}

TEST_F(ScopeClBoards, AmplitudePathsGoToTheTimeMarkerBoard) {
  ready();
  struct Case {
    uint8_t function, range;
    uint8_t result;
    int command;         // the path's, then AC coupling (97); 0: nothing sent
    const char* method;  // its trace
  };
  // clang-format off
  const Case cases[] = {
      {21, 1, 0,  82, "8x8:BNC-FuncAmpsTimes25Atten"},
      {21, 2, 0,  81, "8x8:BNC-FuncAmpTimes2"},
      {22, 1, 0,  80, "8x8:BNC-FuncAmpDirect"},
      {23, 1, 0,  82, "8x8:BNC-FuncAmpsTimes25Atten"},
      {23, 2, 0,  81, "8x8:BNC-FuncAmpTimes2"},
      // No path: refused, nothing sent, the coupling stays as the function left it.
      {22, 2, 10, 0,  nullptr},
      {21, 3, 10, 0,  nullptr},
      {30, 1, 10, 0,  nullptr},
      {31, 2, 10, 0,  nullptr},
  };
  // clang-format on
  BncBoard& bnc = driver::unit().bnc;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.function) << " range " << int(c.range));
    ASSERT_EQ(bnc.BNCSetFunction(c.function), 0);
    clear();
    EXPECT_EQ(bnc.BNCSetRange(c.range), c.result);
    std::vector<DebugLine> traces = {{"BNC - SetRange", std::to_string(c.range), ""}};
    if (c.command) {
      EXPECT_EQ(timeSent(), (std::vector<Sent>{{c.command, {}}, {97, {}}}));
      EXPECT_EQ(bnc.BNCGetCoupling(), 4);
      EXPECT_EQ(static_cast<int>(unit.timeMarker().amplitudePath()), c.command);
      EXPECT_EQ(unit.timeMarker().coupling(), sim::TimeMarkerBoard::Coupling::AC);
      traces.push_back({c.method, "", ""});
      traces.push_back({"8x8:BNC-AmpAC", "", ""});
    } else {
      EXPECT_TRUE(timeSent().empty());
      EXPECT_EQ(bnc.BNCGetCoupling(), 0);
    }
    EXPECT_EQ(heard().debug, traces);
    EXPECT_TRUE(supplySwitches().empty());
    EXPECT_EQ(accessesOfBncBoard(), 0);
  }
}

TEST_F(ScopeClBoards, FunctionAndCouplingOfTheAmplitudeSocket) {
  ready();
  BncBoard& bnc = driver::unit().bnc;
  for (uint8_t f : {0, 1, 17, 20, 24, 32}) {
    SCOPED_TRACE(int(f));
    clear();
    EXPECT_EQ(bnc.BNCSetFunction(f), 2);
    EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
    EXPECT_EQ(heard().debug,
              (std::vector<DebugLine>{{"BNC - SetFunction", std::to_string(f), ""}}));
  }

  struct Case {
    uint8_t function, coupling;
    uint8_t result;
    std::vector<Sent> sent;
    uint8_t after;  // BNCGetCoupling
  };
  const Case cases[] = {
      {21, 3, 0, {{96, {}}}, 3}, {22, 4, 0, {{97, {}}}, 4}, {23, 3, 0, {{96, {}}}, 3},
      {21, 5, 2, {}, 0},         {23, 0, 2, {}, 0},         {30, 3, 10, {}, 0},
      {31, 4, 10, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.function) << " coupling " << int(c.coupling));
    ASSERT_EQ(bnc.BNCSetFunction(c.function), 0);
    EXPECT_EQ(bnc.BNCGetCoupling(), 0);
    clear();
    EXPECT_EQ(bnc.BNCSetCoupling(c.coupling), c.result);
    EXPECT_EQ(timeSent(), c.sent);
    EXPECT_EQ(bnc.BNCGetCoupling(), c.after);
    if (!c.sent.empty())
      EXPECT_EQ(static_cast<int>(unit.timeMarker().coupling()), c.sent.front().code);
  }
  EXPECT_EQ(bnc.BNCCheckStatus(), 0);
  clear();
  EXPECT_EQ(bnc.BNCDisconnect(), 0);
  EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{"BNC - Disconnect", "", ""}}));
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::BNC));
  EXPECT_EQ(accessesOfBncBoard(), 0);
}

TEST_F(ScopeClBoards, WithoutTheTimeMarkerBoardTheSocketOnlyKeepsState) {
  connected(0);
  BncBoard& bnc = driver::unit().bnc;
  ASSERT_EQ(bnc.BNCSetFunction(21), 0);
  EXPECT_EQ(bnc.BNCSetRange(2), 0);
  EXPECT_EQ(bnc.BNCGetCoupling(), 4);
  EXPECT_EQ(bnc.BNCSetCoupling(3), 0);
  EXPECT_EQ(bnc.BNCGetCoupling(), 3);
  double actual = 42;
  EXPECT_EQ(driver::unit().timeMarker.TimeSetFreqOrPeriod(30, 1000, actual), 0);
  EXPECT_EQ(actual, 0);  // nothing was read
  EXPECT_TRUE(unit.timeMarker().commands().empty());
}

TEST_F(ScopeClBoards, TheStandardAboveTheRequestWithItsCorrection) {
  ready();
  ClBoard& cl = driver::unit().cl;
  for (uint8_t i = 0; i < ClBoard::kCapCorrections; ++i)
    ASSERT_EQ(cl.CLSetCapCorrection(i, (i + 1) * 1e-12), 0);
  for (uint8_t i = 0; i < ClBoard::kIndCorrections; ++i)
    ASSERT_EQ(cl.CLSetIndCorrection(i, (i + 1) * 1e-6), 0);

  struct Case {
    uint8_t function;
    double value;
    bool useCal;
    uint8_t result;
    int code;  // -1: nothing sent
    double actual;
  };
  const Case cases[] = {
      {17, 1e-9, false, 0, 16, 1e-9},
      {17, 1e-9, true, 0, 16, 1e-9 + 2e-12},
      {17, 1.1e-9, true, 0, 32, 10e-9 + 3e-12},
      {17, 5e-11, true, 0, 0, 1e-12},  // the smallest standard reports its correction alone
      {17, 5e-11, false, 0, 0, 0},
      {17, 0, true, 0, 0, 0},  // zero asked, zero reported
      {17, -1e-9, true, 0, 0, 1e-12},
      {17, 1.09e-4, true, 0, 96, 100e-6 + 7e-12},
      {17, 1.1e-4, true, 23, -1, 42},
      {18, 0.002, true, 0, 32, 1.9e-3 + 3e-6},
      {18, 0.00005, true, 0, 0, 1e-6},
      {18, 0, true, 0, 0, 0},
      {18, 0.0011, false, 0, 32, 1.9e-3},
      {18, 0.2, true, 0, 128, 190e-3 + 9e-6},
      {18, 10.9, false, 0, 176, 10},
      {18, 11, true, 23, -1, 42},
      {19, 1e-9, true, 12, -1, 42},
      {13, 100, true, 12, -1, 42},
      {17, kNaN, true, 2, -1, 42},
      {18, kInf, true, 2, -1, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.function) << " " << c.value << " cal " << c.useCal);
    clear();
    double actual = 42;
    EXPECT_EQ(cl.CLSetOutput(c.function, c.value, actual, c.useCal), c.result);
    EXPECT_DOUBLE_EQ(actual, c.actual);
    if (c.code < 0) {
      EXPECT_TRUE(clSent().empty());
      continue;
    }
    const int command = c.function == 17 ? 0 : 16;
    EXPECT_EQ(clSent(), (std::vector<Sent>{{command, {c.code}}}));
    const auto& held = unit.capacitanceInductance().standard();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->kind,
              c.function == 17 ? sim::CLBoard::Kind::Capacitance : sim::CLBoard::Kind::Inductance);
    EXPECT_EQ(held->code, c.code);
    EXPECT_EQ(supplySwitches(), (std::vector<int>{1, 0}));
    EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{c.function == 17 ? "8x8:CL-OutputCapacitance"
                                                                       : "8x8:CL-OutputInductance",
                                                      std::to_string(c.code), ""}}));
  }
}

TEST_F(ScopeClBoards, CorrectionsBeyondTheStandardsAreRefused) {
  connected(0);
  ClBoard& cl = driver::unit().cl;
  ASSERT_EQ(cl.CLSetCapCorrection(6, 5e-12), 0);
  ASSERT_EQ(cl.CLSetIndCorrection(11, 5e-6), 0);
  EXPECT_EQ(cl.CLSetCapCorrection(7, 1), 2);
  EXPECT_EQ(cl.CLSetIndCorrection(12, 1), 2);
  EXPECT_EQ(cl.CLSetIndCorrection(255, 1), 2);
  EXPECT_EQ(cl.CLSetCapCorrection(6, kNaN), 2);
  EXPECT_EQ(cl.CLSetIndCorrection(11, kInf), 2);
  EXPECT_EQ(cl.capCorrection(6), 5e-12);
  EXPECT_EQ(cl.indCorrection(11), 5e-6);
  double actual = 0;
  ASSERT_EQ(cl.CLSetOutput(18, 5, actual, true), 0);
  EXPECT_DOUBLE_EQ(actual, 10 + 5e-6);
}

TEST_F(ScopeClBoards, TheSettingsFileHoldsTheCorrections) {
  writeSettings(
      "[Unit]\nDebug=128\n[Capacitor Cal Factors]\nCap1=2e-12\nCap6=-0,5e-9\n"
      "[Inductor Cal Factors]\nInd0=1e-6\nInd11=0,25\n");
  makeDriver();
  const ClBoard& cl = driver::unit().cl;
  EXPECT_EQ(cl.capCorrection(0), 0);
  EXPECT_EQ(cl.capCorrection(1), 2e-12);
  EXPECT_EQ(cl.capCorrection(6), -0.5e-9);
  EXPECT_EQ(cl.indCorrection(0), 1e-6);
  EXPECT_EQ(cl.indCorrection(11), 0.25);
}

// A port on which every register write fails, for commands that fail.
class FailingPort final : public BoardPort {
 public:
  uint8_t writeByte(uint8_t, uint8_t) override { return kErrBexaComms; }
  uint8_t readByte(uint8_t, uint8_t& data) override {
    data = 0;
    return kErrNone;
  }
  uint8_t setRelaySupply(bool) override { return kErrNone; }
  uint8_t spiSetDataOut(uint8_t) override { return kErrNone; }
  void beforeCommand() override {}
  void sleepMs(uint32_t ms) override {
    clock_.sleepMs(ms);
    pauses.push_back(ms);
  }
  void yieldToHost() override { clock_.sleepMs(10); }
  const platform::Clock& clock() override { return clock_; }
  bool traceEnabled(BoardTrace) const override { return false; }
  void trace(BoardTrace, const std::string&, const std::string&, const std::string&) override {}
  bool testMode() const override { return true; }
  bool has300V() const override { return false; }

  std::vector<uint32_t> pauses;

 private:
  platform::VirtualClock clock_;
};

TEST(ScopeClFailures, AFailedCommandReportsAsEachOperationSays) {
  FailingPort port;
  TimeMarkerBoard time(port);
  BncBoard bnc(port, time.access());
  ClBoard cl(port);
  time.access().setPresent(true);
  cl.access().setPresent(true);

  // Stopping always succeeds; without the command done there is no pause after it.
  EXPECT_EQ(time.TimeStop(), 0);
  EXPECT_TRUE(port.pauses.empty());

  double actual = 42;
  EXPECT_EQ(time.TimeSetFreqOrPeriod(30, 1000, actual), 9);
  EXPECT_EQ(actual, 42);
  // A period reports the standard it asked for.
  EXPECT_EQ(time.TimeSetFreqOrPeriod(31, 0.25, actual), 9);
  EXPECT_DOUBLE_EQ(actual, 0.2);

  ASSERT_EQ(bnc.BNCSetFunction(22), 0);
  EXPECT_EQ(bnc.BNCSetCoupling(3), 9);
  EXPECT_EQ(bnc.BNCGetCoupling(), 3);  // the board may have switched before failing
  EXPECT_EQ(bnc.BNCSetRange(1), 9);

  port.pauses.clear();
  EXPECT_EQ(cl.CLDisconnect(), 9);
  EXPECT_EQ(cl.CLSetOutput(17, 1e-9, actual, false), 9);
  EXPECT_TRUE(port.pauses.empty());
}

// ---- through the terminal methods --------------------------------------------------------------

TEST_F(ScopeClBoards, CapacitanceOnTheMainTerminalsReportsItsCorrection) {
  KVTavixPlus& d = running();
  writeSettings("[Unit]\nDebug=128\n[Capacitor Cal Factors]\nCap0=3e-12\nCap1=2e-12\n");
  ASSERT_EQ(call(d, kDispTerminalSetFunction, 1, 17), 0);
  ASSERT_EQ(call(d, kDispTerminalSetRange, 1, 1), 0);
  clear();
  EXPECT_EQ(call(d, kDispTerminalSetOutput, 1, 1e-9, false, false), 0);
  double out = 0;
  EXPECT_EQ(call(d, kDispTerminalGetOutput, 1, out), 0);
  EXPECT_DOUBLE_EQ(out, 1e-9 + 2e-12);
  EXPECT_EQ(clSent(), (std::vector<Sent>{{0, {16}}}));
  EXPECT_DOUBLE_EQ(unit.capacitanceInductance().standard()->nominal, 1e-9);

  // Back to zero, the range may change although the smallest standard has a correction.
  EXPECT_EQ(call(d, kDispTerminalSetOutput, 1, 0, false, false), 0);
  EXPECT_EQ(call(d, kDispTerminalGetOutput, 1, out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(call(d, kDispTerminalSetRange, 1, 1), 0);

  clear();
  EXPECT_EQ(call(d, kDispTerminalOff, 1, false), 0);
  EXPECT_EQ(clSent(), (std::vector<Sent>{{0, {0}}, {48, {}}}));
}

TEST_F(ScopeClBoards, TheAmplitudeSocketThroughItsTerminal) {
  KVTavixPlus& d = running();
  ASSERT_EQ(call(d, kDispTerminalSetFunction, 7, 21), 0);
  clear();
  ASSERT_EQ(call(d, kDispTerminalSetRange, 7, 2), 0);
  EXPECT_EQ(timeSent(), (std::vector<Sent>{{81, {}}, {97, {}}}));
  uint8_t waveform = 0;
  EXPECT_EQ(call(d, kDispTerminalGetACWaveform, 7, waveform), 0);
  EXPECT_EQ(waveform, 4);
  EXPECT_EQ(call(d, kDispTerminalSetACWaveform, 7, 3), 0);
  EXPECT_EQ(call(d, kDispTerminalGetACWaveform, 7, waveform), 0);
  EXPECT_EQ(waveform, 3);
  EXPECT_EQ(call(d, kDispTerminalSetACWaveform, 7, 1), 2);
  clear();
  EXPECT_EQ(call(d, kDispTerminalOff, 7, false), 0);
  EXPECT_EQ(timeSent(), (std::vector<Sent>{{48, {}}}));

  ASSERT_EQ(call(d, kDispTerminalSetFunction, 7, 31), 0);
  ASSERT_EQ(call(d, kDispTerminalSetRange, 7, 1), 0);
  clear();
  EXPECT_EQ(call(d, kDispTerminalSetOutput, 7, 1e-8, false, false), 0);
  double out = 0;
  EXPECT_EQ(call(d, kDispTerminalGetOutput, 7, out), 0);
  EXPECT_DOUBLE_EQ(out, 1e-8);
  EXPECT_EQ(call(d, kDispTerminalSetDutyCycle, 7, 50), 0);
  double duty = 0;
  EXPECT_EQ(call(d, kDispTerminalGetDutyCycle, 7, duty), 0);
  EXPECT_EQ(duty, 50);
  EXPECT_EQ(unit.timeMarker().count(), 500'000u);
  EXPECT_DOUBLE_EQ(unit.timeMarker().frequencyHz(), 100e6);
  EXPECT_EQ(timeSent(),
            (std::vector<Sent>{{0, {2, 15, 66, 64}}, {1, {}}, {16, {7, 161, 32}}, {17, {}}}));
  clear();
  EXPECT_EQ(call(d, kDispTerminalOff, 7, false), 0);
  EXPECT_EQ(timeSent(), (std::vector<Sent>{{0, {0, 0, 0, 0}}, {1, {}}, {48, {}}}));
}

}  // namespace
}  // namespace driver::test
