// The conversion tables on their own: what a file loads, however it is written, and the
// interpolation in both directions; the table a terminal attribute selects and the rounding of
// the junction temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "driver/temperature_output.h"
#include "driver/temperature_tables.h"
#include "tests/support/temp_folder.h"

namespace driver::test {
namespace {

// Table numbers as the loader assigns them: 1 for "KVPT1", 4 for "KVTCJ", 5 for "KVTCK".
constexpr int kPrt = 1, kTypeJ = 4, kTypeK = 5;

// Builds count lines of four fields: key, a unit field, a temperature rising by 1 from
// firstTemperature, and values 0, 1, 2 and so on.
std::string lines(int count, const std::string& key, double firstTemperature = 0) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += key + ",x," + std::to_string(firstTemperature + i) + "," + std::to_string(i) + "\n";
  return text;
}

// Two points, 0 -> 100 and 100 -> 138.5, make a slope of 0.385 ohm per degC. So 50 gives 119.25,
// -10 extends the line to 96.15, and 200 gives 177.
TEST(ConversionTables, InterpolatesAndExtendsInBothDirections) {
  ConversionTables tables;
  tables.load("\"KVPT1\",Ohm,0,100\n\"KVPT1\",Ohm,100,138.5\n");
  ASSERT_EQ(tables.pointCount(kPrt), 2u);
  EXPECT_DOUBLE_EQ(tables.temperatureToValue(kPrt, 50), 119.25);
  EXPECT_DOUBLE_EQ(tables.temperatureToValue(kPrt, -10), 96.15);
  EXPECT_DOUBLE_EQ(tables.temperatureToValue(kPrt, 200), 177);
  EXPECT_DOUBLE_EQ(tables.valueToTemperature(kPrt, 119.25), 50);
  // Near rather than equal, since going back through 96.15 need not reproduce -10 to the last bit.
  EXPECT_NEAR(tables.valueToTemperature(kPrt, 96.15), -10, 1e-9);

  // A point met exactly gives its own value, whichever pair the search ends on.
  tables.load(
      "\"KVPT1\",Ohm,0,100\n\"KVPT1\",Ohm,10,103.9\n\"KVPT1\",Ohm,20,107.79\n"
      "\"KVPT1\",Ohm,30,111.67\n\"KVPT1\",Ohm,40,115.54\n");
  // Exact equality: a point that is hit exactly must return its stored number, not one recomputed
  // from the line through a neighbour.
  for (const auto& [t, r] :
       {std::pair{0.0, 100.0}, {10.0, 103.9}, {20.0, 107.79}, {30.0, 111.67}, {40.0, 115.54}}) {
    EXPECT_EQ(tables.temperatureToValue(kPrt, t), r) << t;
    EXPECT_EQ(tables.valueToTemperature(kPrt, r), t) << r;
  }
  // One point answers its value everywhere.
  tables.load("\"KVPT1\",Ohm,0,100\n");
  EXPECT_EQ(tables.temperatureToValue(kPrt, 25), 100);
  EXPECT_EQ(tables.valueToTemperature(kPrt, 120), 0);
}

// Numbers outside 1..9 return the input unchanged. A table in range with no points, here K, gives
// NaN. A NaN input gives NaN even for a loaded table.
TEST(ConversionTables, TableNumbersOutsideTheNinePassTheNumberThroughAndEmptyTablesGiveNoNumber) {
  ConversionTables tables;
  tables.load(lines(3, "\"KVPT1\""));
  for (int k : {0, 10, -1, 255}) {
    EXPECT_EQ(tables.temperatureToValue(k, 37.5), 37.5) << k;
    EXPECT_EQ(tables.valueToTemperature(k, 37.5), 37.5) << k;
  }
  EXPECT_TRUE(std::isnan(tables.temperatureToValue(kTypeK, 100)));
  EXPECT_TRUE(std::isnan(tables.valueToTemperature(kTypeK, 0.004)));
  EXPECT_TRUE(std::isnan(tables.temperatureToValue(kPrt, std::nan(""))));
}

// Each load replaces every table. Unknown or unquoted keys are skipped. A key that returns after
// another key restarts its table. Loading stops at the first short line, empty line, or 3001st
// point, and keeps what came before.
TEST(ConversionTables, LoadsWhatTheFileSaysUpToItsFirstBadLine) {
  struct Case {
    const char* name;
    std::string text;
    size_t prt, typeJ, typeK;
  };
  const std::string k3 = lines(3, "\"KVTCK\"");
  const Case cases[] = {
      {"thermocouple values in millivolts", k3, 0, 0, 3},
      {"a key without its quotes is no table's", lines(3, "KVTCK") + k3, 0, 0, 3},
      {"an unknown key's lines are skipped", lines(2, "\"KVPT1\"") + lines(4, "\"KVTCX\"") + k3, 2,
       0, 3},
      {"a key that comes back starts over",
       lines(5, "\"KVTCK\"") + lines(2, "\"KVTCJ\"") + lines(3, "\"KVTCK\"", 50), 0, 2, 3},
      {"fewer than four fields end the loading", lines(2, "\"KVPT1\"") + "\"KVTCK\",mV,100\n" + k3,
       2, 0, 0},
      {"an empty line ends the loading", lines(2, "\"KVPT1\"") + "\n" + k3, 2, 0, 0},
      {"a 3001st point ends the loading", lines(3001, "\"KVTCK\"") + lines(2, "\"KVTCJ\""), 0, 0,
       3000},
      {"3000 points and a restart", lines(3000, "\"KVTCK\"") + lines(2, "\"KVTCJ\"") + k3, 0, 2, 3},
      {"carriage returns end lines as well", "\"KVTCJ\",mV,0,0\r\n\"KVTCJ\",mV,1,0.05\r\n", 0, 2,
       0},
      {"no newline after the last line", "\"KVTCJ\",mV,0,0\n\"KVTCJ\",mV,1,0.05", 0, 2, 0},
      {"an empty file", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionTables tables;
    // Preloads a type T table. pointCount(9) being 0 in every case shows that the second load
    // discarded it.
    tables.load(lines(4, "\"KVTCT\""));  // whatever was there before goes
    tables.load(c.text);
    EXPECT_EQ(tables.pointCount(kPrt), c.prt);
    EXPECT_EQ(tables.pointCount(kTypeJ), c.typeJ);
    EXPECT_EQ(tables.pointCount(kTypeK), c.typeK);
    EXPECT_EQ(tables.pointCount(9), 0u);
  }
}

// The value is everything after the third comma. A comma there is read as the decimal point, so
// "8,138" is 8.138 mV. Spaces and a trailing " mV" are tolerated. Thermocouple millivolts are
// stored as volts, so 4.096 becomes 0.004096 and "1e3" becomes 1.
TEST(ConversionTables, NumbersAreReadWithTheirDecimalPointOrComma) {
  ConversionTables tables;
  tables.load(
      "\"KVTCK\",mV,100,4.096\n\"KVTCK\",mV,200.5,8,138\n\"KVTCK\",mV, 300 ,12.209 mV\n"
      "\"KVTCK\",mV,oops,1e3\n");
  const ConversionTable& k = *tables.table(kTypeK);
  ASSERT_EQ(k.points.size(), 4u);
  // The key is kept with its quotes, as written in the file.
  EXPECT_EQ(k.key, "\"KVTCK\"");
  EXPECT_DOUBLE_EQ(k.points[0].value, 0.004096);
  EXPECT_DOUBLE_EQ(k.points[1].temperature, 200.5);
  EXPECT_DOUBLE_EQ(k.points[1].value, 0.008138);  // the value is the rest of the line
  EXPECT_DOUBLE_EQ(k.points[2].temperature, 300);
  EXPECT_DOUBLE_EQ(k.points[2].value, 0.012209);
  EXPECT_EQ(k.points[3].temperature, 0);  // no number reads as 0
  EXPECT_DOUBLE_EQ(k.points[3].value, 1);
}

// Columns that do not rise still give an answer from the table's own points, and junk loads
// what it loads without harm.
TEST(ConversionTables, BadTablesAndJunkNeverFault) {
  ConversionTables tables;
  tables.load(
      "\"KVPT1\",Ohm,0,100\n\"KVPT1\",Ohm,100,90\n\"KVPT1\",Ohm,50,80\n"
      "\"KVPT1\",Ohm,50,70\n");
  // The search ends on a pair of neighbours whatever the order.
  EXPECT_DOUBLE_EQ(tables.temperatureToValue(kPrt, 10), 99);
  EXPECT_DOUBLE_EQ(tables.valueToTemperature(kPrt, 85), 50);
  // These calls need only return; their results are not checked.
  for (double x : {-1e300, -10.0, 0.0, 49.0, 50.0, 75.0, 1e300}) {
    tables.temperatureToValue(kPrt, x);
    tables.valueToTemperature(kPrt, x);
  }
  // Two points at one temperature: no number between them.
  tables.load("\"KVPT1\",Ohm,0,100\n\"KVPT1\",Ohm,0,110\n");
  // Two points at one temperature leave a zero span to divide by, so the result is not finite.
  EXPECT_FALSE(std::isfinite(tables.temperatureToValue(kPrt, 5)));

  // A fixed seed makes the junk the same on every run. It holds all 256 byte values, including
  // newlines, carriage returns, quotes and commas.
  std::mt19937 random(7);
  std::string junk;
  for (int i = 0; i < 200'000; ++i) {
    const char c = static_cast<char>(random() % 256);
    junk += c;
    if (i % 97 == 0) junk += ",,,";  // lines that have their four fields
  }
  // The two Pt100 lines come before the junk. Their count staying at 2 shows the junk neither
  // removed nor extended them.
  tables.load(lines(2, "\"KVPT1\"") + junk);
  EXPECT_EQ(tables.pointCount(kPrt), 2u);
  // Whatever the junk loads, no table goes past its 3000-point cap.
  for (int k = 1; k <= kConversionTableCount; ++k) EXPECT_LE(tables.pointCount(k), 3000u);
}

TEST(ConversionTables, FilesAreReadAsFarAsTheyMakeSense) {
  ::tavix::test::TempFolder folder("tavix-conv");
  ConversionTables tables;
  // Written in binary so "\n" reaches the file unchanged. The ofstream temporary is closed at the
  // end of its statement, before the path is returned.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder.file(name), std::ios::binary) << text;
    return folder.file(name);
  };
  EXPECT_TRUE(tables.loadFile(write("small.txt", lines(3, "\"KVTCK\""))));
  EXPECT_EQ(tables.pointCount(kTypeK), 3u);

  // Past its first 8 MiB a runaway file is not read; what came before stays.
  std::string huge = lines(2, "\"KVPT1\"");
  const std::string skipped = "\"NOTE\",this line is no table's and is skipped,0,0\n";
  while (huge.size() < (size_t{9} << 20)) huge += skipped;
  EXPECT_TRUE(tables.loadFile(write("huge.txt", huge + lines(3, "\"KVTCK\""))));
  EXPECT_EQ(tables.pointCount(kPrt), 2u);
  EXPECT_EQ(tables.pointCount(kTypeK), 0u);
  // One line that never ends.
  EXPECT_TRUE(tables.loadFile(write("endless.txt", std::string(size_t{9} << 20, ','))));
  EXPECT_EQ(tables.pointCount(kPrt), 0u);

  // What cannot be read leaves every table empty.
  tables.load(lines(3, "\"KVTCK\""));
  EXPECT_FALSE(tables.loadFile(folder.file("missing.txt")));
  EXPECT_EQ(tables.pointCount(kTypeK), 0u);
  // A folder path also fails to load.
  EXPECT_FALSE(tables.loadFile(folder.path()));
}

// The attribute rounds to the nearest table number with halves going up (0.5 -> 1, 2.5 -> 3).
// Anything that lands outside 1..9 gives 0, including 9.5, which rounds to 10, -0.5, huge values,
// infinity and NaN.
TEST(ConversionTables, AnAttributeSelectsTheNearestTable) {
  const std::pair<double, int> cases[] = {
      {0, 0},        {0.49, 0},
      {0.5, 1},      {1.4, 1},
      {1.5, 2},      {2.5, 3},
      {8.5, 9},      {9.49, 9},
      {9.5, 0},      {-0.5, 0},
      {-3, 0},       {1e300, 0},
      {INFINITY, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& [attrib, table] : cases) EXPECT_EQ(conversionTableOf(attrib), table) << attrib;
}

TEST(ConversionTables, TheJunctionTemperatureRoundsHalvesToTheEvenTenth) {
  // Halves go to the even tenth: 25.05 -> 25.0, 25.15 -> 25.2, 34.55 -> 34.6. Sums such as 34.5 +
  // 0.05 must round like the decimal half they stand for, while 25.0500001 is above the half and
  // rounds up. Negative values round symmetrically, and 1e20 is returned unchanged.
  const std::pair<double, double> cases[] = {
      {25.04, 25.0},  {25.05, 25.0},       {25.15, 25.2},       {25.06, 25.1},
      {34.55, 34.6},  {34.5 + 0.05, 34.6}, {25.1 - 0.05, 25.0}, {34.45, 34.4},
      {99.95, 100.0}, {9.96, 10.0},        {0.05, 0.0},         {0.15, 0.2},
      {0.009, 0.0},   {-25.05, -25.0},     {-34.55, -34.6},     {12.3, 12.3},
      {1e20, 1e20},   {25.0500001, 25.1},
  };
  for (const auto& [x, rounded] : cases) EXPECT_EQ(roundToTenthHalfEven(x), rounded) << x;
  EXPECT_TRUE(std::isnan(roundToTenthHalfEven(std::nan(""))));
}

}  // namespace
}  // namespace driver::test
