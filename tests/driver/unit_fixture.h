// A driver control in front of the whole simulated unit (every calibrator board on its bus), on
// virtual time, with helpers that read back what the boards were told.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "driver/driver_state.h"
#include "driver/unit.h"
#include "sim/simulated_unit.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;

class UnitFixture : public DriverFixture {
 protected:
  UnitFixture() {
    unit.controller().setWireTiming(true);
    ports.routeToLoopback(1, unit);
    resetUnit();
  }
  // The driver's unit is process-wide: later tests must not find what this one left in it.
  ~UnitFixture() override { resetUnit(); }

  // Connected, with the debug message box silenced (`mask` adds trace levels).
  KVTavixPlus& connected(int mask = 0) {
    setDebugMask(mask | 128);
    KVTavixPlus& d = makeDriver();
    EXPECT_EQ(call(d, kDispConnect), 0);
    return d;
  }
  // Connected and started silently.
  KVTavixPlus& running(int mask = 0) {
    KVTavixPlus& d = connected(mask);
    EXPECT_EQ(call(d, kDispStartupUnit, true), 0);
    return d;
  }

  // The outputs the voltage source was given since the last clear, in DAC codes signed by the
  // polarity in force at the time.
  std::vector<int64_t> sourceCodes() {
    std::vector<int64_t> out;
    bool negative = sourceNegative_;
    for (const auto& c : unit.voltageSource().commands()) {
      if (c.code == 8) negative = c.params[0] != 0;
      if (c.code != 0 && c.code != 1) continue;
      const int64_t code =
          (int64_t{c.params[0]} << 24) | (c.params[1] << 16) | (c.params[2] << 8) | c.params[3];
      out.push_back(negative ? -code : code);
    }
    return out;
  }
  // The same in output units, for a range whose code is `perUnit` per volt or ampere.
  std::vector<double> sourceOutputs(double perUnit) {
    std::vector<double> out;
    for (int64_t c : sourceCodes()) out.push_back(c / perUnit);
    return out;
  }
  void clearSeen() {
    sourceNegative_ = unit.voltageSource().negative();
    unit.voltageSource().clearCommands();
    unit.highVoltage().clearCommands();
    unit.terminalRelay().clearCommands();
    unit.controller().clearFrames();
    prompts.shown.clear();
    prompts.rampWindows.clear();
    prompts.progressWindows.clear();
    for (size_t i = 0; i < heardCount(); ++i) heard(i).errors.clear();
  }
  sim::SimulatedUnit unit{clock};

 private:
  bool sourceNegative_ = false;
};

}  // namespace driver::test
