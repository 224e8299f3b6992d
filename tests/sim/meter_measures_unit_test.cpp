// The simulated multimeter on the simulated unit's terminals: what it reads of the outputs the
// boards are set to, its own errors and noise, and the adjustments that correct them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "sim/hp34401a.h"
#include "sim/meter_state_file.h"
#include "sim/meter_wiring.h"
#include "tests/sim/board_bus_fixture.h"

namespace sim {
namespace {

// Bus base addresses the constructor gives the terminal, source and decade boards.
constexpr uint8_t kTerm = 184, kSource = 168, kRes = 144;
// Terminal relay groups and paths.
constexpr uint8_t kMain = 0, kVolts = 0, kResistance = 4;
// Source range 3 makes 500 000 codes a volt.
constexpr uint8_t kSourceRange = 3;
// At this rate, 10 V is 5 000 000 codes and -0.5 V is 250 000.
constexpr double kCodesPerVolt = 500'000;

class MeterOnTheUnit : public test::BoardBusTest {
 protected:
  // Bases are assigned before the meter is wired, so every board answers at its address when the
  // meter first looks at the unit.
  MeterOnTheUnit() {
    assignBase(131, kTerm);
    assignBase(128, kSource);
    assignBase(98, kRes);
    wireMeterToUnit(meter, unit);
  }

  // Terminal board command 0 selects a path in the main relay group. Any nonzero result fails the
  // test.
  void connect(uint8_t path) { ASSERT_EQ(command(kTerm, 0, {kMain, path}), 0); }
  // The sign goes as a polarity command, the range as command 9, and the magnitude as a big-endian
  // 32-bit code, so -0.5 V sends polarity 1, then 250 000 as 0x00 0x03 0xD0 0x90.
  void sourceVolts(double volts) {
    const auto code = static_cast<uint32_t>(std::llround(std::fabs(volts) * kCodesPerVolt));
    ASSERT_EQ(command(kSource, 8, {volts < 0 ? uint8_t{1} : uint8_t{0}}), 0);
    ASSERT_EQ(command(kSource, 9, {kSourceRange}), 0);
    ASSERT_EQ(command(kSource, 1,
                      {static_cast<uint8_t>(code >> 24), static_cast<uint8_t>(code >> 16),
                       static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}),
              0);
  }
  // Sets the decade board to the given code in a single command.
  void decade(uint8_t code) { ASSERT_EQ(command(kRes, 0, {code}), 0); }

  // The answers of the lines, joined as on the wire.
  std::string send(const std::vector<std::string>& lines, Hp34401a* on = nullptr) {
    // Works like the model test's helper, but can run the lines on another meter given in on.
    std::string last;
    for (const auto& line : lines) {
      last.clear();
      for (const auto& a : (on ? *on : meter).model().execute(line).answers)
        last += (last.empty() ? "" : ";") + a;
    }
    return last;
  }
  // Parses the READ? answer as a number. An overload answer parses as 9.9e37.
  double reading(Hp34401a* on = nullptr) { return std::stod(send({"READ?"}, on)); }
  void unsecure() { send({"CAL:SEC:STAT OFF,HP034401"}); }

  Hp34401a meter{clock};
};

// ---- what it reads --------------------------------------------------------------------------

class MeterReads;

// One reading check: the board setup, the configure line and the true value, with the meter's
// expected gain, offset and noise band on that range.
struct ReadCase {
  const char* name;
  std::function<void(MeterReads&)> setUp;
  const char* configure;
  // The true value, from the unit's own account of its output, then the meter's error on its
  // range: raw = x (1 + gain) + offset, within the noise band and half the resolution (3e-7 of
  // the range by default).
  std::function<double(SimulatedUnit&)> trueValue;
  double gainPpm, offset, noise;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

// Exposes the fixture's protected helpers publicly so the setUp lambdas in the case table can call
// them.
class MeterReads : public MeterOnTheUnit, public ::testing::WithParamInterface<ReadCase> {
 public:
  void connectFor(uint8_t path) { connect(path); }
  void volts(double v) { sourceVolts(v); }
  void ohms(uint8_t code) { decade(code); }
};

// The true value is taken after setUp from the unit's own output. An infinite true value means the
// reading must be the overload value. The 1.0001 factor leaves rounding slack at the band's edge.
TEST_P(MeterReads, WhatTheTerminalsCarryWithItsOwnError) {
  const ReadCase& c = GetParam();
  c.setUp(*this);
  send({c.configure});
  const double x = c.trueValue(unit);
  const double got = reading();
  if (std::isinf(x)) {
    EXPECT_EQ(got, 9.9e37);
    return;
  }
  // For the 10 V case: about 10 × 1.000016 + 20e-6 = 10.00018, within 4.5e-6.
  EXPECT_NEAR(got, x * (1 + c.gainPpm / 1e6) + c.offset, c.noise * 1.0001);
}

// Uses the source's actual output, not the nominal volts asked for, so only the meter's own error
// is tested.
double sourceActual(SimulatedUnit& u) {
  return u.voltageSource().actualValue();
}

// Each noise band is the range's noise plus half of 3e-7 of the range. On 10 V that is 3e-6 +
// 1.5e-6 = 4.5e-6, and on 1 kΩ it is 0.5e-3 + 0.15e-3 = 0.65e-3. Offsets are in the reading's
// unit, so 2 ppm of 10 V is 20e-6.
INSTANTIATE_TEST_SUITE_P(
    Outputs, MeterReads,
    ::testing::Values(
        // 10 V range (index 2): 16 ppm, +2 ppm of range, noise 0.3 ppm of range.
        ReadCase{"DcVoltsOnTheMainTerminals",
                 [](MeterReads& t) {
                   t.connectFor(kVolts);
                   t.volts(10);
                 },
                 "CONF:VOLT:DC 10", sourceActual, 16, 20e-6, 4.5e-6},
        ReadCase{"NegativeDcVoltsAutoRanged",
                 [](MeterReads& t) {
                   t.connectFor(kVolts);
                   t.volts(-0.5);
                 },
                 "CONF:VOLT:DC", sourceActual, 13, -2e-6, 0.45e-6},
        // 1 kΩ range (index 1): 23 ppm, -4 ppm of range, noise 0.5 ppm of range.
        ReadCase{"TwoWireOhmsOfADecade",
                 [](MeterReads& t) {
                   t.connectFor(kResistance);
                   // The case's true value makes decade code 64 exactly 1000 Ω.
                   t.ohms(64);
                 },
                 "CONF:RES 1000", [](SimulatedUnit&) { return 1000.0; }, 23, -4e-3, 0.65e-3},
        ReadCase{"FourWireOhmsOfADecade",
                 [](MeterReads& t) {
                   t.connectFor(kResistance);
                   t.ohms(64);
                 },
                 "CONF:FRES 1000", [](SimulatedUnit&) { return 1000.0; }, 23, -2e-3, 0.65e-3},
        // Nothing connected: a voltage reads the 100 mV range's offset, ohms overload.
        ReadCase{"NothingConnectedVolts", [](MeterReads& t) { t.volts(10); }, "CONF:VOLT:DC",
                 [](SimulatedUnit&) { return 0.0; }, 10, 0.2e-6, 0.045e-6},
        ReadCase{"NothingConnectedOhms", [](MeterReads& t) { t.ohms(64); }, "CONF:RES",
                 [](SimulatedUnit&) { return INFINITY; }, 0, 0, 0},
        ReadCase{"OhmsOnAVoltageOutputIsOpen",
                 [](MeterReads& t) {
                   // A voltage output seen through the ohms function reads as open, so the
                   // overload is expected.
                   t.connectFor(kVolts);
                   t.volts(1);
                 },
                 "CONF:RES", [](SimulatedUnit&) { return INFINITY; }, 0, 0, 0},
        ReadCase{"NoCurrentOnTheVoltsPath",
                 [](MeterReads& t) {
                   t.connectFor(kVolts);
                   t.volts(1);
                 },
                 "CONF:CURR:DC 1", [](SimulatedUnit&) { return 0.0; }, 0, 10e-6, 1.15e-6},
        ReadCase{"NoAcOnADcOutput",
                 [](MeterReads& t) {
                   t.connectFor(kVolts);
                   t.volts(1);
                 },
                 "CONF:VOLT:AC 1", [](SimulatedUnit&) { return 0.0; }, 0, -40e-6, 10.15e-6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- noise ----------------------------------------------------------------------------------

TEST_F(MeterOnTheUnit, NoiseRepeatsForTheSameSeedAndStaysInItsBand) {
  // twin keeps the default seed, as meter does, so the two must read the same sequence, while
  // other is reseeded with 7 and must differ. The set of more than two distinct values shows the
  // noise actually varies.
  connect(kVolts);
  sourceVolts(10);
  Hp34401a twin{clock}, other{clock};
  wireMeterToUnit(twin, unit);
  wireMeterToUnit(other, unit);
  other.model().accuracy().setSeed(7);
  for (Hp34401a* m : {&meter, &twin, &other}) send({"CONF:VOLT:DC 10"}, m);
  std::vector<double> first, second, third;
  for (int i = 0; i < 8; ++i) {
    first.push_back(reading());
    second.push_back(reading(&twin));
    third.push_back(reading(&other));
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);
  const double centre = unit.voltageSource().actualValue() * (1 + 16e-6) + 20e-6;
  for (double r : first) EXPECT_NEAR(r, centre, 4.5e-6);
  EXPECT_GT(std::set<double>(first.begin(), first.end()).size(), 2u);
}

// ---- adjustment -----------------------------------------------------------------------------

TEST_F(MeterOnTheUnit, ZeroAndGainAdjustmentCorrectTheErrorsAndAreCounted) {
  // Scaling by 100 makes the 10 V range's error 1600 ppm of reading and 2e-3 of offset, with the
  // noise band grown to match.
  meter.model().accuracy().setScale(100);  // 1600 ppm and 200 ppm of range: far out of limits
  connect(kVolts);
  sourceVolts(10);
  const double ten = unit.voltageSource().actualValue();
  send({"CONF:VOLT:DC 10"});
  EXPECT_NEAR(reading(), ten * 1.0016 + 2e-3, 3.02e-4);

  unsecure();
  EXPECT_EQ(send({"CAL:COUN?"}), "+0");
  // The zero is taken on open terminals: the source's own offset would count as the meter's.
  ASSERT_EQ(command(kTerm, 16, {kMain}), 0);
  // With the terminals open, a value of 0 sets the zero. CAL? returning +0 means the adjustment
  // was accepted.
  send({"CAL:VAL 0"});
  EXPECT_EQ(send({"CAL?"}), "+0");
  connect(kVolts);
  char value[32];
  // Nine decimals carry the source's actual output, so the gain adjustment targets the true input.
  std::snprintf(value, sizeof value, "%.9f", ten);
  send({std::string("CAL:VAL ") + value});
  EXPECT_EQ(send({"CAL?"}), "+0");
  // The zero and the gain each count once, and neither queued an error.
  EXPECT_EQ(send({"CAL:COUN?;:SYST:ERR?"}), "+2;+0,\"No error\"");

  // The present range reads true within its noise; the zero reached the other ranges too.
  EXPECT_NEAR(reading(), ten, 3.02e-4);
  // The terminals are opened again so the 1 V range shows only its zero, now corrected within its
  // scaled noise.
  ASSERT_EQ(command(kTerm, 16, {kMain}), 0);
  send({"CONF:VOLT:DC 1"});
  EXPECT_NEAR(reading(), 0, 3.02e-5);
}

// value is the CAL:VAL text sent; error is the exact SYST:ERR? answer expected.
struct RefusalCase {
  const char* name;
  double volts;  // on the main terminals; NaN for nothing connected
  const char* value;
  const char* error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class AdjustmentRefused : public MeterOnTheUnit,
                          public ::testing::WithParamInterface<RefusalCase> {};

// A refused adjustment makes CAL? answer +1, queues the named error, leaves the count at 0 with no
// adjustment stored, and leaves readings as they were.
TEST_P(AdjustmentRefused, WithTheMetersErrorAndNothingChanged) {
  const RefusalCase& c = GetParam();
  if (!std::isnan(c.volts)) {
    connect(kVolts);
    sourceVolts(c.volts);
  }
  unsecure();
  send({"CONF:VOLT:DC 10"});
  const double before = reading();
  send({std::string("CAL:VAL ") + c.value});
  EXPECT_EQ(send({"CAL?"}), "+1");
  EXPECT_EQ(send({"SYST:ERR?;:CAL:COUN?"}), std::string(c.error) + ";+0");
  EXPECT_TRUE(meter.model().accuracy().adjustments().empty());
  EXPECT_NEAR(reading(), before, 1e-5);
}

// A measured input far from the stated value gives 707, and so does a zero with 5 V applied. A
// value too small for a gain on the 10 V range, or beyond the top range, gives 706.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustmentRefused,
    ::testing::Values(
        RefusalCase{"NothingConnected", NAN, "10", "+707,\"Cal signal measurement out of range\""},
        RefusalCase{"InputFarFromTheValue", 5, "10",
                    "+707,\"Cal signal measurement out of range\""},
        RefusalCase{"ZeroWithAVoltageApplied", 5, "0",
                    "+707,\"Cal signal measurement out of range\""},
        RefusalCase{"ValueTooSmallForAGain", 0.5, "0.5", "+706,\"Cal value out of range\""},
        RefusalCase{"ValueBeyondTheTopRange", 10, "2000", "+706,\"Cal value out of range\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Without unsecure(), the meter refuses with 702 and counts nothing.
TEST_F(MeterOnTheUnit, SecuredMeterRefusesAndCountsNothing) {
  connect(kVolts);
  sourceVolts(10);
  send({"CONF:VOLT:DC 10", "CAL:VAL 10"});
  EXPECT_EQ(send({"CAL?"}), "+1");
  EXPECT_EQ(send({"SYST:ERR?;:CAL:COUN?"}), "+702,\"Cal secured\";+0");
  EXPECT_TRUE(meter.model().accuracy().adjustments().empty());
}

// ---- the state file -------------------------------------------------------------------------

class MeterState : public MeterOnTheUnit {
 protected:
  // Removes the state file and its ".new" sibling. A file that was never made only makes remove
  // fail, and that result is ignored.
  ~MeterState() override {
    std::remove(path.c_str());
    std::remove((path + ".new").c_str());
  }
  // The test's name is part of the path, so each test has its own file.
  std::string path = ::testing::TempDir() + "meter_state_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

// The file is removed first, so loading starts from the empty state a missing file gives. The
// handler then saves after each accepted adjustment.
TEST_F(MeterState, AdjustmentsAndCountSurviveInTheFile) {
  std::string why;
  std::remove(path.c_str());
  ASSERT_TRUE(loadMeterState(path, meter.model(), &why)) << why;  // none yet: an empty state
  meter.model().setAdjustedHandler([&] { ASSERT_TRUE(saveMeterState(path, meter.model(), &why)); });
  connect(kVolts);
  sourceVolts(10);
  unsecure();
  char value[32];
  // Stating 1.0005 times the actual output makes the meter take a gain adjustment.
  std::snprintf(value, sizeof value, "%.9f", unit.voltageSource().actualValue() * 1.0005);
  send({"CONF:VOLT:DC 10", std::string("CAL:VAL ") + value, "CAL?"});
  const double adjusted = reading();

  Hp34401a next{clock};
  wireMeterToUnit(next, unit);
  // A second meter loaded from the file must match the count and the adjustments, and read within
  // 6e-6 of the first.
  ASSERT_TRUE(loadMeterState(path, next.model(), &why)) << why;
  EXPECT_EQ(send({"CAL:COUN?"}, &next), "+1");
  EXPECT_EQ(next.model().accuracy().adjustments(), meter.model().accuracy().adjustments());
  send({"CONF:VOLT:DC 10"}, &next);
  EXPECT_NEAR(reading(&next), adjusted, 6e-6);
}

TEST_F(MeterState, MalformedLineIsNamedAndChangesNothing) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"count 3\nadjust VOLT 10 0\n", ":2: expected adjust FUNCTION RANGE OFFSET GAIN"},
      {"# made by hand\n\ncount x\n", ":3: expected count N"},
      {"adjust OHM 10 0 1\n", ":1: invalid adjustment of OHM"},
      {"adjust VOLT 10 0 -1\n", ":1: invalid adjustment of VOLT"},
      {"count 1\nzero VOLT\n", ":2: unknown entry zero"},
  };
  for (const auto& c : cases) {
    // The temporary stream truncates, writes and closes within this statement, so the text is on
    // disk before loading.
    std::ofstream(path, std::ios::trunc) << c.text;
    std::string why;
    EXPECT_FALSE(loadMeterState(path, meter.model(), &why)) << c.text;
    EXPECT_EQ(why, path + c.why);
    // A failed load leaves the calibration count and the adjustments untouched.
    EXPECT_EQ(meter.model().calibrationCount(), 0);
    EXPECT_TRUE(meter.model().accuracy().adjustments().empty());
  }
}

}  // namespace
}  // namespace sim
