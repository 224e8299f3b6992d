// The host's stop request (Ctrl+C of a host without a screen) during a high-voltage ramp: the
// output goes to zero at once, as a press of Stop Output sends it, whether or not the ramp
// window is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/driver/unit_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

// DC High Volts range 2 on the simulated board's firmware: DAC code per volt.
constexpr double kPerVoltHighVolts = 5'000;
constexpr uint8_t kDcHighVolts = 3;

class HostStop : public UnitFixture {};

TEST_F(HostStop, AStopRequestDuringARampSendsTheOutputToZeroWithOrWithoutItsWindow) {
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "no window");
    KVTavixPlus& d = running();
    ASSERT_EQ(call(d, kDispTerminalSetFunction, 1, kDcHighVolts), 0);
    ASSERT_EQ(call(d, kDispTerminalSetRange, 1, 2), 0);
    clearSeen();
    // Asked once per step: the request comes after the third step (300 V).
    int asked = 0;
    prompts.hostStop = [&asked] { return ++asked >= 3; };
    EXPECT_EQ(call(d, kDispTerminalSetOutput, 1, 1000, true, window), 61);
    prompts.hostStop = nullptr;
    EXPECT_EQ(heard(heardCount() - 1).errors, std::vector<int>{61});
    EXPECT_EQ(prompts.rampWindows.size(), window ? 1u : 0u);
    const std::vector<double> outputs = sourceOutputs(kPerVoltHighVolts);
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.back(), 0);
    EXPECT_EQ(*std::max_element(outputs.begin(), outputs.end()), 300);
    EXPECT_FALSE(unit.highVoltage().outputOn());
    uint8_t f = 99;
    call(d, kDispTerminalGetFunction, 1, f);
    EXPECT_EQ(f, 0);
    call(d, kDispTerminalsAllOff, false);
    call(d, kDispDisconnect);
  }
}

// Ramping down there is nothing to stop: the output is already on its way to zero.
TEST_F(HostStop, ARampDownRunsToItsEnd) {
  KVTavixPlus& d = running();
  ASSERT_EQ(call(d, kDispTerminalSetFunction, 1, kDcHighVolts), 0);
  ASSERT_EQ(call(d, kDispTerminalSetRange, 1, 2), 0);
  ASSERT_EQ(call(d, kDispTerminalSetOutput, 1, 500, true, false), 0);
  clearSeen();
  prompts.hostStop = [] { return true; };
  EXPECT_EQ(call(d, kDispTerminalSetOutput, 1, 100, true, false), 0);
  prompts.hostStop = nullptr;
  const std::vector<double> outputs = sourceOutputs(kPerVoltHighVolts);
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs.back(), 100);
  double out = 0;
  EXPECT_EQ(call(d, kDispTerminalGetOutput, 1, out), 0);
  EXPECT_EQ(out, 100);
}

}  // namespace
}  // namespace driver::test
