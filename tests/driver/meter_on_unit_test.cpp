// The simulated multimeter on the calibrator's terminals while the driver sets the whole
// simulated unit's functions: what each of the meter's functions is then presented with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sim/meter_wiring.h"
#include "tests/driver/unit_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

using MF = sim::MeterFunction;
// An open input is marked with infinity and checked with isinf. EXPECT_NEAR on two infinities
// would subtract them into NaN and fail.
constexpr double kOpen = std::numeric_limits<double>::infinity();

struct Presented {
  MF function;
  double value;  // kOpen: an open input
};

struct OutputCase {
  const char* name;
  uint8_t function, terminal, range;
  double value;
  // What the meter's functions see, within the calibrator's own error (0.1 %).
  std::vector<Presented> presented;
};

class MeterOnUnit : public UnitFixture {};

TEST_F(MeterOnUnit, EachFunctionReachesTheMeterInputItIsWiredTo) {
  // clang-format off
  const OutputCase cases[] = {
    {"DC volts", 1, 1, 4, 10,
     {{MF::DcVolts, 10}, {MF::AcVolts, 0}, {MF::DcCurrent, 0}, {MF::Resistance, kOpen}}},
    {"DC volts, low range", 1, 1, 2, 0.2, {{MF::DcVolts, 0.2}}},
    {"negative DC volts, 4 wire", 2, 3, 2, -0.5, {{MF::DcVolts, -0.5}, {MF::FourWireResistance, kOpen}}},
    {"DC high volts", 3, 1, 2, 250, {{MF::DcVolts, 250}, {MF::AcVolts, 0}, {MF::Frequency, 0}}},
    {"AC high volts", 6, 1, 2, 250, {{MF::AcVolts, 250}, {MF::DcVolts, 0}}},
    {"AC volts", 4, 1, 4, 10,
     {{MF::AcVolts, 10}, {MF::DcVolts, 0}, {MF::AcCurrent, 0}, {MF::Frequency, 1000},
      {MF::Period, 0.001}}},
    {"calibration DC volts", 27, 1, 4, 10, {{MF::DcVolts, 10}}},
    {"DC current", 7, 1, 4, 0.1, {{MF::DcCurrent, 0.1}, {MF::DcVolts, 0}, {MF::AcCurrent, 0}}},
    {"DC 2 A", 8, 4, 1, 1, {{MF::DcCurrent, 1}, {MF::DcVolts, 0}}},
    {"AC current", 10, 1, 4, 0.1, {{MF::AcCurrent, 0.1}, {MF::DcCurrent, 0}}},
    {"AC 2 A", 11, 4, 1, 1, {{MF::AcCurrent, 1}, {MF::DcCurrent, 0}}},
    {"passive resistance, 2 wire", 13, 1, 1, 1000,
     {{MF::Resistance, 1000}, {MF::FourWireResistance, 1000}, {MF::DcVolts, 0}}},
    {"active resistance, 4 wire", 16, 3, 3, 100, {{MF::FourWireResistance, 100}}},
  };
  // clang-format on
  KVTavixPlus& d = running();
  // All cases run on one started unit. Each case ends with its terminal off, so the next case
  // starts with no output.
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(call(d, kDispTerminalSetFunction, c.terminal, c.function), 0);
    ASSERT_EQ(call(d, kDispTerminalSetRange, c.terminal, c.range), 0);
    ASSERT_EQ(call(d, kDispTerminalSetOutput, c.terminal, c.value, false, false), 0);
    for (const Presented& p : c.presented)
      if (p.function == MF::Frequency && p.value > 0)
        ASSERT_EQ(call(d, kDispTerminalSetACFreq, c.terminal, p.value), 0);
    for (const Presented& p : c.presented) {
      const double got = sim::terminalInput(unit, p.function);
      if (std::isinf(p.value))
        EXPECT_TRUE(std::isinf(got)) << static_cast<int>(p.function) << ": " << got;
      else
        EXPECT_NEAR(got, p.value, std::fabs(p.value) * 1e-3) << static_cast<int>(p.function);
    }
    // Switched off, nothing is left on the meter's inputs.
    ASSERT_EQ(call(d, kDispTerminalOff, c.terminal, false), 0);
    // After the terminal is switched off, DC volts and AC current must read exactly 0 and the
    // resistance input must be open.
    EXPECT_EQ(sim::terminalInput(unit, MF::DcVolts), 0);
    EXPECT_EQ(sim::terminalInput(unit, MF::AcCurrent), 0);
    EXPECT_TRUE(std::isinf(sim::terminalInput(unit, MF::Resistance)));
  }
}

}  // namespace
}  // namespace driver::test
