// The health poll on the whole simulated unit: how answers combine and which board they name,
// the service-request line, and the readings beside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/driver/unit_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

class HealthPoll : public UnitFixture {};

// The voltage source's reset is polled twice with its service request left raised from the start.
// Both polls return 33. Only the first poll, whose flag is false, adds 33 to the listener's
// errors. With the flag true, the code is still returned but nothing is heard.
TEST_F(HealthPoll, AVoltageSourceResetIsNamedAndRaisedUnlessSuppressed) {
  KVTavixPlus& d = running();
  unit.voltageSource().setServiceRequest(true);
  unit.voltageSource().injectReset();
  EXPECT_EQ(call(d, kDispPollError, false), 33);
  EXPECT_EQ(heard().errors, std::vector<int>{33});

  // Clearing here means the emptiness check below sees only what the suppressed poll reported.
  heard().errors.clear();
  unit.voltageSource().injectReset();
  EXPECT_EQ(call(d, kDispPollError, true), 33);
  EXPECT_TRUE(heard().errors.empty());
}

// Each case faults boards during one poll and checks the single code that comes back. Two resets
// give 41 and two silent boards give 51. A silent matrix gives 46 whether or not the voltage
// source has also reset, so the silent board's code wins over the reset.
TEST_F(HealthPoll, AnswersCombineWithinAPass) {
  struct Case {
    const char* name;
    std::function<void(sim::SimulatedUnit&)> fault;
    int expected;
  };
  const std::vector<Case> cases = {
      {"two resets",
       [](sim::SimulatedUnit& u) {
         u.voltageSource().injectReset();
         u.matrix().injectReset();
       },
       41},
      {"two silent",
       [](sim::SimulatedUnit& u) {
         u.voltageSource().setSilent(true);
         u.matrix().setSilent(true);
       },
       51},
      {"matrix silent", [](sim::SimulatedUnit& u) { u.matrix().setSilent(true); }, 46},
      {"terminal relay reset", [](sim::SimulatedUnit& u) { u.terminalRelay().injectReset(); }, 38},
      {"reset, then a silent board",
       [](sim::SimulatedUnit& u) {
         u.voltageSource().injectReset();
         u.matrix().setSilent(true);
       },
       46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Silence from a previous case would otherwise carry into this one, so all three modules are
    // made to answer again first.
    for (sim::BusModule* m : std::initializer_list<sim::BusModule*>{
             &unit.voltageSource(), &unit.matrix(), &unit.terminalRelay()})
      m->setSilent(false);
    KVTavixPlus& d = running();
    // The terminal relay's service request gives the poll a reason to ask the boards.
    unit.terminalRelay().setServiceRequest(true);
    c.fault(unit);
    EXPECT_EQ(call(d, kDispPollError, true), c.expected);
    // Lowering the request and disconnecting means the next case's running() does not inherit this
    // case's state.
    unit.terminalRelay().setServiceRequest(false);
    call(d, kDispDisconnect);
  }
}

TEST_F(HealthPoll, ABoardsOwnFaultCountsOnlyWhileItsFunctionIsSelected) {
  // The current board's amplifier error (55) belongs to the current functions; its error flag
  // switches every terminal off whatever is selected. Ignored, it leaves the board's service
  // request unexplained.
  struct Case {
    uint8_t function;
    uint8_t terminal;
    int expected;
  };
  // With function 1 the board's amplifier error goes unexplained and the poll gives 67. With the
  // current function 7 it gives 55. In both cases terminal 1 reads back function 0 afterwards.
  for (const Case& c : {Case{1, 1, 67}, Case{7, 1, 55}}) {
    SCOPED_TRACE(static_cast<int>(c.function));
    unit.current().setAmplifierError(false);
    KVTavixPlus& d = running();
    ASSERT_EQ(call(d, kDispTerminalSetFunction, c.terminal, c.function), 0);
    unit.current().setAmplifierError(true);
    unit.current().setServiceRequest(true);
    EXPECT_EQ(call(d, kDispPollError, false), c.expected);
    // The last heard record is taken, because the set-function call may have left earlier records.
    EXPECT_EQ(heard(heardCount() - 1).errors, std::vector<int>{c.expected});
    // The value 99 is a sentinel, so a call that never writes f fails the check against 0.
    uint8_t f = 99;
    call(d, kDispTerminalGetFunction, c.terminal, f);
    EXPECT_EQ(f, 0);
    unit.current().setServiceRequest(false);
    call(d, kDispDisconnect);
  }
}

TEST_F(HealthPoll, AServiceRequestNobodyExplainsGives67AfterFourPasses) {
  KVTavixPlus& d = running();
  unit.matrix().setServiceRequest(true);
  // Frames are dropped here so the count below covers only this poll's traffic.
  unit.controller().clearFrames();
  EXPECT_EQ(call(d, kDispPollError, false), 67);
  EXPECT_EQ(heard().errors, std::vector<int>{67});
  int srqReads = 0;
  for (const std::string& f : unit.controller().frames())
    if (static_cast<uint8_t>(f[0]) == 0x32) ++srqReads;
  EXPECT_EQ(srqReads, 5);  // once before the first pass and after each of the four
}

// Only connected, not started: the matrix's raised request gets a 0 and not a single frame goes
// out.
TEST_F(HealthPoll, NothingIsAskedUnlessTheUnitRuns) {
  KVTavixPlus& d = connected();
  unit.matrix().setServiceRequest(true);
  unit.controller().clearFrames();
  EXPECT_EQ(call(d, kDispPollError, false), 0);
  EXPECT_TRUE(unit.controller().frames().empty());
}

TEST_F(HealthPoll, Temperatures) {
  KVTavixPlus& d = connected();
  double t = 12.5;
  // Before start-up the read returns 1.
  EXPECT_EQ(call(d, kDispGetTemperature, 0, t), 1);  // not running yet
  ASSERT_EQ(call(d, kDispStartupUnit, true), 0);
  unit.voltageSource().setModuleTemperature(31.5);
  unit.current().setTemperature(-4.2);
  EXPECT_EQ(call(d, kDispGetTemperature, 0, t), 0);
  EXPECT_DOUBLE_EQ(t, 31.5);
  EXPECT_EQ(call(d, kDispGetTemperature, 2, t), 0);
  EXPECT_DOUBLE_EQ(t, -4.2);
  // The sentinel is reset so an index with no sensor can be seen to leave t untouched while still
  // returning 0.
  t = 12.5;
  EXPECT_EQ(call(d, kDispGetTemperature, 7, t), 0);
  EXPECT_EQ(t, 12.5);
}

// On function 1 a raised overload flag never shows. On function 7 the overload state is read only
// when a poll actually asks the board. Clearing the flag on the board is not seen until the next
// set-output poll.
TEST_F(HealthPoll, OverloadFollowsTheCurrentBoardOnlyForCurrentOutputs) {
  KVTavixPlus& d = running();
  ASSERT_EQ(call(d, kDispTerminalSetFunction, 1, 1), 0);
  ASSERT_EQ(call(d, kDispTerminalSetRange, 1, 4), 0);
  ASSERT_EQ(call(d, kDispTerminalSetOutput, 1, 1, false, false), 0);
  unit.current().setOverload(true);
  call(d, kDispPollError, true);
  EXPECT_FALSE(call<bool>(d, kDispGetOverloadErrorState, 1));
  ASSERT_EQ(call(d, kDispTerminalOff, 1, false), 0);

  ASSERT_EQ(call(d, kDispTerminalSetFunction, 1, 7), 0);
  ASSERT_EQ(call(d, kDispTerminalSetRange, 1, 1), 0);
  EXPECT_FALSE(call<bool>(d, kDispGetOverloadErrorState, 1));  // no output yet
  ASSERT_EQ(call(d, kDispTerminalSetOutput, 1, 0.001, false, false),
            0);  // its forced poll reads the flag
  EXPECT_TRUE(call<bool>(d, kDispGetOverloadErrorState, 1));
  unit.current().setOverload(false);
  call(d, kDispPollError, true);
  EXPECT_TRUE(
      call<bool>(d, kDispGetOverloadErrorState, 1));  // nothing asked the board: no service request
  ASSERT_EQ(call(d, kDispTerminalSetOutput, 1, 0.002, false, false), 0);
  EXPECT_FALSE(call<bool>(d, kDispGetOverloadErrorState, 1));
  // Terminal 11 reports no overload.
  EXPECT_FALSE(call<bool>(d, kDispGetOverloadErrorState, 11));
}

}  // namespace
}  // namespace driver::test
