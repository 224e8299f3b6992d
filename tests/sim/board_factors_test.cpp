// The calibration factors of the simulated voltage source and resistance boards: how they are
// written, read back, erased and refused, and how a correct set cancels each board's own error
// on what reaches the terminals; and the report line that shows both values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sim/simulated_unit.h"
#include "tests/sim/board_bus_fixture.h"

namespace sim {
namespace {

using Source = VoltageSourceBoard;

// These are the bus base addresses assigned in the fixture; kInvalidParameter is the error code
// that every refused command leaves in the error register.
constexpr uint8_t kSource = 168, kRes = 144;
constexpr uint8_t kInvalidParameter = 2;
constexpr uint16_t kUnset = Source::kUnset;

// The voltage source (ident 128) and the resistance board (ident 98) get their bases before each
// test, so commands can be addressed at once.
class BoardFactors : public test::BoardBusTest {
 protected:
  BoardFactors() {
    assignBase(128, kSource);
    assignBase(98, kRes);
  }

  uint8_t source(uint8_t code, const Bytes& params = {}) { return command(kSource, code, params); }
  // Calibration mode is entered by command 16 with the enter guard; factor writes are refused
  // outside it.
  void enterCal() { ASSERT_EQ(source(16, {Source::kEnterCalGuard}), 0); }
  // Range and polarity first, then the code, calibrated or not.
  void sourceOutput(uint8_t range, bool negative, uint32_t code, bool calibrated) {
    ASSERT_EQ(source(9, {range}), 0);
    ASSERT_EQ(source(8, {negative ? uint8_t{1} : uint8_t{0}}), 0);
    ASSERT_EQ(
        source(calibrated ? 0 : 1, {0, static_cast<uint8_t>(code >> 16),
                                    static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}),
        0);
  }

  // Everything a refused command must leave as it was.
  auto sourceState() {
    const Source& s = unit.voltageSource();
    return std::make_tuple(
        s.range(), s.negative(), s.dacCode(), s.calibrated(), s.calMode(), s.factorFlag(),
        s.ladder(), s.dacLevel(), s.subset(), s.selectedTableSet(), s.tableSetOf(3),
        s.tableKindOf(3), s.rangeFactors(3, false) == Source::RangeFactors{},
        s.boardFactors() == Source::BoardFactors{}, s.tableSet(0) == Source::TableSet{});
  }
};

// ---- the voltage source's factor store ---------------------------------------------------------

TEST_F(BoardFactors, SourceFactorsReadBackAsWrittenWhereTheyBelong) {
  const Source& s = unit.voltageSource();
  // Each row picks a polarity, writes with one code and reads back with another: the factor codes
  // are read back at the write code plus 32, and the table codes at plus 8; index bytes precede
  // the two value bytes, high byte first.
  enterCal();
  ASSERT_EQ(source(9, {3}), 0);
  const struct {
    const char* name;
    uint8_t polarity;
    uint8_t write;
    Bytes params;
    uint8_t read;
    Bytes index;
    Bytes stored;
  } factors[] = {
      {"gain, positive", 0, 32, {0x00, 0x6A}, 64, {}, {0x00, 0x6A}},
      {"gain, negative", 1, 32, {0x80, 0x2C}, 64, {}, {0x80, 0x2C}},
      {"offset", 0, 33, {0x00, 135}, 65, {}, {0x00, 135}},
      {"range factor 2", 0, 34, {0x7F, 0xFE}, 66, {}, {0x7F, 0xFE}},
      {"range factor 3", 0, 35, {0x81, 0x00}, 67, {}, {0x81, 0x00}},
      {"point", 0, 37, {3, 0x55, 0xF0}, 69, {3}, {0x55, 0xF0}},
      {"point, unset", 0, 37, {9, 255, 255}, 69, {9}, {255, 255}},
      {"point correction", 1, 38, {0, 0x80, 0x05}, 70, {0}, {0x80, 0x05}},
      {"board factor 1", 0, 56, {0, 1}, 88, {}, {0, 1}},
      {"board factor 10", 0, 48, {0x80, 0x01}, 80, {}, {0x80, 0x01}},
      {"board factor 20", 0, 50, {0x12, 0x34}, 82, {}, {0x12, 0x34}},
      {"board list", 0, 53, {5, 0, 7}, 85, {5}, {0, 7}},
      {"table entry", 0, 98, {14, 0xFF, 0xFE}, 106, {14}, {0xFF, 0xFE}},
      {"table column, unset", 0, 99, {2, 3, 255, 255}, 107, {2, 3}, {255, 255}},
      {"table correction", 0, 100, {0, 1, 0x80, 0x10}, 108, {0, 1}, {0x80, 0x10}},
  };
  for (const auto& f : factors) {
    SCOPED_TRACE(f.name);
    ASSERT_EQ(source(8, {f.polarity}), 0);
    EXPECT_EQ(command(kSource, f.write, f.params), 0);
    EXPECT_EQ(query(kSource, f.read, 2, f.index), f.stored);
  }
  // Stored values are the two bytes high to low: {0x00, 0x6A} is 106, and 0x802C has its top bit
  // set with magnitude 0x2C, which signedFactor gives as -44.
  EXPECT_EQ(s.rangeFactors(3, false).gain, 106);
  EXPECT_EQ(s.rangeFactors(3, true).gain, 0x802C);
  EXPECT_EQ(Source::signedFactor(s.rangeFactors(3, true).gain), -44);
  EXPECT_EQ(s.rangeFactors(3, false).points[3], 0x55F0);
  EXPECT_EQ(s.rangeFactors(3, true).corrections[0], 0x8005);
  // Range 4 was never written, so it still equals a default RangeFactors.
  EXPECT_EQ(s.rangeFactors(4, false), Source::RangeFactors{});
  EXPECT_EQ(s.boardFactors().list[5], 7);
  EXPECT_EQ(s.tableSet(0).entries[14], 0xFFFE);  // range 3 works on set 0

  // Points that are set, per polarity of the present range.
  EXPECT_EQ(query(kSource, 76, 1), Bytes{1});
  EXPECT_EQ(query(kSource, 77, 1), Bytes{0});

  // The status flag stays clear through all the factor writes and is set only by command 18 with
  // 1.
  EXPECT_EQ(read(kSource + kStatusRegister) & Source::kFlagFactors, 0);
  EXPECT_EQ(source(18, {1}), 0);
  EXPECT_EQ(read(kSource + kStatusRegister) & Source::kFlagFactors, Source::kFlagFactors);
}

TEST_F(BoardFactors, SourceStartsErasedAndTheMarkerCorrectsNothing) {
  const Source& s = unit.voltageSource();
  EXPECT_EQ(s.rangeFactors(3, false).gain, kUnset);
  EXPECT_EQ(s.boardFactors(), Source::BoardFactors{});
  // An erased board reads 255,255 at every store the test can reach, from gain to table
  // correction.
  for (const auto& [read, index] : std::vector<std::pair<uint8_t, Bytes>>{
           {64, {}}, {65, {}}, {69, {0}}, {80, {}}, {85, {0}}, {106, {0}}, {108, {14, 3}}})
    EXPECT_EQ(query(kSource, read, 2, index), (Bytes{255, 255})) << int{read};

  sourceOutput(3, false, 5'000'000, false);
  const double raw = s.actualValue();
  sourceOutput(3, false, 5'000'000, true);
  // Since every factor is at the unset marker, the calibrated output equals the uncalibrated one
  // exactly.
  EXPECT_DOUBLE_EQ(s.actualValue(), raw);
}

TEST_F(BoardFactors, SourceTableSetFollowsAssignmentAndSelection) {
  const Source& s = unit.voltageSource();
  enterCal();
  // Range 17 belongs to set 2, but table writes still land in set 0 until command 96 selects set
  // 2.
  ASSERT_EQ(source(9, {17}), 0);
  // The set that belongs to the range is answered, but only selecting it moves table access.
  EXPECT_EQ(query(kSource, 97, 1), Bytes{2});
  EXPECT_EQ(source(98, {0, 0, 42}), 0);
  EXPECT_EQ(s.tableSet(0).entries[0], 42);
  EXPECT_EQ(source(96, {2}), 0);
  EXPECT_EQ(source(98, {0, 0, 43}), 0);
  EXPECT_EQ(s.tableSet(2).entries[0], 43);
  EXPECT_EQ(query(kSource, 106, 2, {0}), (Bytes{0, 43}));

  // Assigning a set to the present range selects it as well.
  EXPECT_EQ(source(44, {7}), 0);
  EXPECT_EQ(source(45, {2}), 0);
  EXPECT_EQ(s.tableSetOf(17), 7);
  EXPECT_EQ(s.tableKindOf(17), 2);
  EXPECT_EQ(s.selectedTableSet(), 7);
  EXPECT_EQ(query(kSource, 97, 1), Bytes{7});
  EXPECT_EQ(query(kSource, 106, 2, {0}), (Bytes{255, 255}));
}

TEST_F(BoardFactors, SourceFactorsSurviveARestartAndEraseOnlyWithTheGuardInCalibration) {
  const Source& s = unit.voltageSource();
  enterCal();
  ASSERT_EQ(source(9, {16}), 0);
  ASSERT_EQ(source(32, {0, 50}), 0);
  ASSERT_EQ(source(56, {0, 1}), 0);
  ASSERT_EQ(source(44, {9}), 0);
  ASSERT_EQ(source(98, {1, 0, 5}), 0);
  ASSERT_EQ(source(18, {1}), 0);

  // Erasing needs the reset guard; the enter guard is refused and the gain of 50 survives.
  EXPECT_EQ(source(24, {Source::kEnterCalGuard}), kInvalidParameter);
  EXPECT_EQ(s.rangeFactors(16, false).gain, 50);
  EXPECT_EQ(source(17), 0);
  EXPECT_FALSE(s.calMode());
  // Outside calibration even the right guard cannot erase.
  EXPECT_EQ(source(24, {Source::kResetAllGuard}), kInvalidParameter);

  // A restart leaves calibration mode and falls back to set 0, yet every stored factor, table
  // assignment and the factor flag remain.
  unit.voltageSource().injectReset();
  EXPECT_FALSE(s.calMode());
  EXPECT_EQ(s.selectedTableSet(), 0);
  EXPECT_EQ(s.rangeFactors(16, false).gain, 50);
  EXPECT_EQ(s.boardFactors().factor1, 1);
  EXPECT_EQ(s.tableSet(9).entries[1], 5);
  EXPECT_EQ(s.tableSetOf(16), 9);
  EXPECT_TRUE(s.factorFlag());

  enterCal();
  // In calibration mode with the reset guard, the factors, tables and flag are cleared, and the
  // ranges return to their starting sets.
  EXPECT_EQ(source(24, {Source::kResetAllGuard}), 0);
  EXPECT_EQ(s.rangeFactors(16, false), Source::RangeFactors{});
  EXPECT_EQ(s.boardFactors(), Source::BoardFactors{});
  EXPECT_EQ(s.tableSet(9), Source::TableSet{});
  EXPECT_FALSE(s.factorFlag());
  // The ranges are back on the sets they started with.
  const struct {
    uint8_t range, set, kind;
  } assignments[] = {{7, 5, 0},   {8, 5, 0},   {16, 1, 2}, {19, 4, 1}, {26, 10, 1},
                     {29, 12, 1}, {34, 17, 1}, {39, 5, 1}, {13, 0, 0}, {59, 0, 0}};
  for (const auto& a : assignments) {
    EXPECT_EQ(s.tableSetOf(a.range), a.set) << int{a.range};
    EXPECT_EQ(s.tableKindOf(a.range), a.kind) << int{a.range};
  }
}

TEST_F(BoardFactors, SourceRefusesWrongGuardsAddressesAndValuesAndChangesNothing) {
  enterCal();
  ASSERT_EQ(source(9, {3}), 0);
  const struct {
    const char* name;
    uint8_t code;
    Bytes params;
  } inCal[] = {
      {"erase with the enter guard", 24, {Source::kEnterCalGuard}},
      {"gain beyond 32766", 32, {0x7F, 0xFF}},
      {"factor flag 2", 18, {2}},
      {"point 10", 37, {10, 0, 1}},
      {"point correction 10", 38, {10, 0, 1}},
      {"board list entry 6", 53, {6, 0, 1}},
      {"table entry 15", 98, {15, 0, 1}},
      {"table column 4", 99, {0, 4, 0, 1}},
      {"table correction entry 15", 100, {15, 0, 0, 1}},
      {"table set 18", 44, {18}},
      {"table kind 3", 45, {3}},
      {"select table set 18", 96, {18}},
      {"range 60", 9, {60}},
      {"polarity 2", 8, {2}},
      {"ladder 64", 2, {64, 0, 0}},
      {"code above 12 000 000", 0, {0, 0xB7, 0x1B, 0x01}},
      {"code in the top byte", 1, {1, 0, 0, 0}},
      {"read point 10", 69, {10}},
      {"read board list entry 6", 85, {6}},
      {"read table entry 15", 106, {15}},
      {"read table column 4", 107, {0, 4}},
      {"read table correction entry 15", 108, {15, 0}},
  };
  // The snapshot is taken after range 3 is chosen, so a refused command that touched range 3's
  // factors would break the comparison.
  const auto before = sourceState();
  for (const auto& c : inCal) {
    EXPECT_EQ(command(kSource, c.code, c.params), kInvalidParameter) << c.name;
    EXPECT_TRUE(sourceState() == before) << c.name;
  }
  // The bytes 0xB7, 0x1B, 0x00 are the largest accepted code, and the row with a final 0x01 is one
  // above it.
  EXPECT_EQ(source(0, {0, 0xB7, 0x1B, 0x00}), 0);  // 12 000 000 itself is taken

  // Command 17 leaves calibration; after it, writes and the erase are refused even with valid
  // values.
  ASSERT_EQ(source(17), 0);
  const struct {
    const char* name;
    uint8_t code;
    Bytes params;
  } outsideCal[] = {
      {"enter with the erase guard", 16, {Source::kResetAllGuard}},
      {"gain", 32, {0, 1}},
      {"point", 37, {0, 0, 1}},
      {"board factor", 56, {0, 1}},
      {"table entry", 98, {0, 0, 1}},
      {"table set", 44, {1}},
      {"factor flag", 18, {1}},
      {"erase", 24, {Source::kResetAllGuard}},
  };
  const auto outside = sourceState();
  for (const auto& c : outsideCal) {
    EXPECT_EQ(command(kSource, c.code, c.params), kInvalidParameter) << c.name;
    EXPECT_TRUE(sourceState() == outside) << c.name;
  }
}

TEST_F(BoardFactors, SourceDacLevelSubsetAndRangeAnswerBackOutsideCalibration) {
  // A raw level on ladder 63 reads back through command 12, the subset through 28 and the range
  // through 14, all without calibration mode.
  EXPECT_EQ(source(2, {63, 0x12, 0x34}), 0);
  EXPECT_EQ(query(kSource, 12, 3), (Bytes{63, 0x12, 0x34}));
  EXPECT_EQ(source(27, {200}), 0);
  EXPECT_EQ(query(kSource, 28, 1), Bytes{200});
  EXPECT_EQ(source(9, {59}), 0);
  EXPECT_EQ(query(kSource, 14, 1), Bytes{59});
  // The raw DAC level does not move the output: code 0 on range 59 carries the offset alone.
  EXPECT_DOUBLE_EQ(unit.voltageSource().actualValue(), 69.5 / 1e6);
}

// ---- the error each board makes, and the factors that cancel it -------------------------------

TEST_F(BoardFactors, SourceErrorIsCancelledByTheRangesOwnGainAndOffset) {
  const Source& s = unit.voltageSource();
  const struct {
    const char* name;
    uint8_t range;
    bool negative;
    double nominal;  // of code 5 000 000
    double raw;      // with the board's error
    Bytes gain, offset;
  } cases[] = {
      {"10 V", 3, false, 10, 10.001087, {0, 106}, {0, 135}},
      {"-10 V", 3, true, -10, -10.000633, {0, 66}, {0, 135}},
      {"100 mV", 1, false, 0.1, 0.10001043, {0, 102}, {0, 115}},
      {"1 V AC", 18, false, 1, 1.0001417, {0, 136}, {1, 29}},
      {"-100 uA", 9, true, -1e-4, -1.0000741e-4, {0, 78}, {0, 195}},
  };
  enterCal();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A relative tolerance of 1e-12 makes each case check the corrected value to about twelve
    // significant digits.
    const double tolerance = std::fabs(c.nominal) * 1e-12;
    sourceOutput(c.range, c.negative, 5'000'000, false);
    EXPECT_NEAR(s.nominalValue(), c.nominal, tolerance);
    EXPECT_NEAR(s.actualValue(), c.raw, tolerance);
    // Factors of other ranges and of the other polarity do not reach this one.
    sourceOutput(c.range, c.negative, 5'000'000, true);
    EXPECT_NEAR(s.actualValue(), c.raw, tolerance);

    // Writing the present range's gain and offset while the calibrated command is in force changes
    // actualValue immediately to the nominal value.
    ASSERT_EQ(source(32, c.gain), 0);
    ASSERT_EQ(source(33, c.offset), 0);
    EXPECT_NEAR(s.actualValue(), c.nominal, tolerance);
    // Re-sending the same code uncalibrated brings back the board's own error, with the factors
    // still stored.
    sourceOutput(c.range, c.negative, 5'000'000, false);
    EXPECT_NEAR(s.actualValue(), c.raw, tolerance);
  }
}

TEST_F(BoardFactors, ResistanceErrorIsCancelledByFactorsZeroAndOneOfTheSelectedSet) {
  const ResistanceBoard& res = unit.resistance();
  ASSERT_EQ(command(kRes, 32, {ResistanceBoard::kEnterCalGuard}), 0);
  const struct {
    const char* name;
    uint8_t range;
    Bytes code;
    Bytes f0, f1;
    double uncorrected, corrected;
  } cases[] = {
      {"100 ohm", 3, {3, 208, 144}, {0, 10}, {0, 35}, 100.0114, 100},
      {"400 Mohm", 9, {15, 66, 64}, {0, 22}, {0, 95}, 400'091'800, 4e8},
      {"gain unset", 3, {3, 208, 144}, {255, 255}, {0, 35}, 100.0114, 100.00999986},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For each case the test picks the range, selects set 1, erases it with the reset guard so no
    // earlier case leaks in, and then outputs the code calibrated (18).
    ASSERT_EQ(command(kRes, 16, {c.range}), 0);
    ASSERT_EQ(command(kRes, 40, {1}), 0);
    ASSERT_EQ(command(kRes, 35, {ResistanceBoard::kResetAllGuard}), 0);
    ASSERT_EQ(command(kRes, 18, c.code), 0);
    const double tolerance = c.corrected * 1e-12;
    EXPECT_NEAR(res.actualOhms().value(), c.uncorrected, tolerance);
    // With gain left at 255,255 only factor 1 applies, which is why the third case lands on
    // 100.00999986 instead of 100.
    ASSERT_EQ(command(kRes, 48, c.f0), 0);
    ASSERT_EQ(command(kRes, 49, c.f1), 0);
    EXPECT_NEAR(res.actualOhms().value(), c.corrected, tolerance);
    // The other set, and the uncalibrated command, keep the error.
    ASSERT_EQ(command(kRes, 40, {0}), 0);
    EXPECT_NEAR(res.actualOhms().value(), c.uncorrected, tolerance);
    ASSERT_EQ(command(kRes, 40, {1}), 0);
    ASSERT_EQ(command(kRes, 19, c.code), 0);
    EXPECT_NEAR(res.actualOhms().value(), c.uncorrected, tolerance);
  }
  // The decades are exact.
  ASSERT_EQ(command(kRes, 0, {64}), 0);
  // Exact equality is used here, not EXPECT_NEAR, because a decade setting carries no board error.
  EXPECT_EQ(res.actualOhms(), 1000.0);
}

// A unit that left its maker: calibrated outputs of both boards are as exact as their codes, in
// either set of the resistance board, while the uncalibrated commands keep the error.
TEST_F(BoardFactors, TheMakersCalibrationCancelsBothBoardsErrors) {
  // Loaded factors make calibrated output exact for both polarities of range 3, while uncalibrated
  // output keeps the 10.001087 error.
  unit.loadMakersCalibration();
  sourceOutput(3, false, 5'000'000, true);
  EXPECT_NEAR(unit.voltageSource().actualValue(), 10, 1e-11);
  sourceOutput(3, true, 5'000'000, true);
  EXPECT_NEAR(unit.voltageSource().actualValue(), -10, 1e-11);
  sourceOutput(3, false, 5'000'000, false);
  EXPECT_NEAR(unit.voltageSource().actualValue(), 10.001087, 1e-11);

  const ResistanceBoard& res = unit.resistance();
  ASSERT_EQ(command(kRes, 16, {3}), 0);
  // The makers' set corrects the same code to 100 ohm whichever of the two sets is selected.
  for (uint8_t set : {0, 1}) {
    SCOPED_TRACE(set);
    ASSERT_EQ(command(kRes, 40, {set}), 0);
    ASSERT_EQ(command(kRes, 18, {3, 208, 144}), 0);
    EXPECT_NEAR(res.actualOhms().value(), 100, 1e-10);
  }
  ASSERT_EQ(command(kRes, 19, {3, 208, 144}), 0);
  EXPECT_NEAR(res.actualOhms().value(), 100.0114, 1e-10);
}

// ---- the report line ---------------------------------------------------------------------------

TEST_F(BoardFactors, ReportLineEndsWithTheActualAndNominalValues) {
  const std::string settings =
      "terminals=open source=0 high-voltage=off current=off high-current=off resistance=off "
      "cl=off time-marker=off";
  // outputSummary is the setting summary followed by the actual and nominal source values and the
  // actual resistance, which reads "off" while the resistance board is off.
  EXPECT_EQ(unit.settingSummary(), settings);
  EXPECT_EQ(unit.outputSummary(),
            settings + " source-actual=0 source-nominal=0 resistance-actual=off");

  // Uncalibrated outputs put the raw values in the report: source-actual 10.001087 against nominal
  // 10, and resistance-actual 100.0114.
  sourceOutput(3, false, 5'000'000, false);
  ASSERT_EQ(command(kRes, 16, {3}), 0);
  ASSERT_EQ(command(kRes, 19, {3, 208, 144}), 0);
  EXPECT_EQ(unit.outputSummary(),
            "terminals=open source=5000000 high-voltage=off current=off high-current=off "
            "resistance=100 cl=off time-marker=off source-actual=10.001087 source-nominal=10 "
            "resistance-actual=100.0114");
}

}  // namespace
}  // namespace sim
