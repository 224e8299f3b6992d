// The text table, number parsing and formats, and what the panel reads for itself at start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "panel/model/numbers.h"
#include "panel/model/panel_texts.h"
#include "panel/model/shell_settings.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/temp_folder.h"

namespace panel {
namespace {

TEST(PanelTexts, EnglishTextsAndTheSecondLanguageInBraces) {
  PanelTexts texts;
  EXPECT_EQ(texts.gfText(0), "Tavix Control App");
  EXPECT_EQ(texts.gfText(1), "Tavix Control App  V");
  EXPECT_EQ(texts.gfText(207),
            "Comms lost with unit. Application will close down.\rRestart the application when "
            "problem is corrected.");
  EXPECT_EQ(texts.gfText(901), "Over Range");
  EXPECT_EQ(texts.gfText(910), "Error (HiTemp)");
  EXPECT_EQ(texts.gfText(1036), "Time Markers");
  EXPECT_EQ(texts.gfText(1121), "-200°C to 850°C");
  texts.setLanguage(1);
  EXPECT_EQ(texts.gfText(10), "{Unable to connect to Tavix.}");
  EXPECT_EQ(texts.gfText(303), "{°C/min}");
  texts.setLanguage(7);  // unknown: English
  EXPECT_EQ(texts.gfText(10), "Unable to connect to Tavix.");
}

TEST(PanelTexts, NumbersOutsideTheTableAreEmpty) {
  PanelTexts texts;
  for (int n : {2001, 2000, -1, 32767, 11}) EXPECT_EQ(texts.gfText(n), "") << n;
  texts.setLanguage(1);
  EXPECT_EQ(texts.gfText(2001), "");
}

struct ParseCase {
  const char* text;
  double value;
};

TEST(Numbers, ParseReadsTheLeadingNumberAndNeverFails) {
  const ParseCase cases[] = {
      {"1.5", 1.5},
      {"1,5", 1.5},
      {"  -2.5e3 V", -2500},
      {"abc", 0},
      {"", 0},
      {"1 2", 12},
      {".5", 0.5},
      {"+7", 7},
      {"1.2.3", 1.2},
      {"-", 0},
      {".", 0},
      {"1e", 1},
      {"1e999", 0},
      {"-1E-3", -0.001},
      {"12mV", 12},
      {"0,0005", 0.0005},
      {"99999999", 99999999},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(gfParseNumber(c.text), c.value) << c.text;
}

TEST(Numbers, NearlyEqualWithinOnePercent) {
  EXPECT_TRUE(gfNearlyEqual(100, 101));
  EXPECT_TRUE(gfNearlyEqual(100, 99));
  EXPECT_FALSE(gfNearlyEqual(100, 101.1));
  EXPECT_FALSE(gfNearlyEqual(100, 98.9));
  EXPECT_TRUE(gfNearlyEqual(0.03, 0.0300001));
}

struct FormatCase {
  double value;
  const char* separator;
  const char* text;
};

TEST(Numbers, GeneralFormatIsShortAndNeverUsesAnExponent) {
  const FormatCase cases[] = {
      {0.1, ".", "0.1"},
      {1500, ".", "1500"},
      {1e-7, ".", "0.0000001"},
      {-2.5, ".", "-2.5"},
      {1e20, ".", "100000000000000000000"},
      {0.1 + 0.2, ".", "0.3"},
      {12.3456, ",", "12,3456"},
      {0, ".", "0"},
      {123456 * 1e-7 / 0.001, ".", "12.3456"},
      {-0.0000015, ".", "-0.0000015"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(formatGeneral(c.value, c.separator), c.text);
  EXPECT_EQ(formatGeneral(std::nan("")), "");
  EXPECT_EQ(formatGeneral(std::numeric_limits<double>::infinity()), "");
}

TEST(Numbers, FixedFormatRoundsTheWrittenValue) {
  EXPECT_EQ(formatFixed(0.01, 3), "0.010");
  EXPECT_EQ(formatFixed(1.005, 2), "1.01");
  EXPECT_EQ(formatFixed(9.9996, 3), "10.000");
  EXPECT_EQ(formatFixed(-0.0004, 3), "0.000");
  EXPECT_EQ(formatFixed(23.45, 1, ","), "23,5");
  EXPECT_EQ(formatFixed(25, 2), "25.00");
}

// A desktop in a comma locale makes the C library read and write "10,5"; the panel's numbers
// must not follow it, as they decide the separator themselves.
TEST(Numbers, TheProcessLocaleChangesNothing) {
  for (const char* name : tavix::test::kCommaLocales) {
    SCOPED_TRACE(name);
    TAVIX_SWITCH_LOCALE(locale, name);
    EXPECT_EQ(gfParseNumber("10.5"), 10.5);
    EXPECT_EQ(gfParseNumber("10,5"), 10.5);
    EXPECT_EQ(gfParseNumber("+2.5e-3"), 0.0025);
    EXPECT_EQ(formatGeneral(10), "10");
    EXPECT_EQ(formatGeneral(10.5), "10.5");
    EXPECT_EQ(formatGeneral(10.5, ","), "10,5");
    EXPECT_EQ(formatGeneral(-0.0000015, ","), "-0,0000015");
    EXPECT_EQ(formatFixed(30, 1, ","), "30,0");
    EXPECT_EQ(formatFixed(1.005, 2), "1.01");
  }
}

TEST(ShellSettings, SwitchesAnywhereInAnyCase) {
  struct Case {
    const char* line;
    bool noDemo, noNano;
  };
  const Case cases[] = {
      {"", false, false},           {"/nog", false, true},        {"tavix NODEMO", true, false},
      {"-nodemo -NoG", true, true}, {"tavixnogood", false, true}, {"NODEM", false, false},
  };
  for (const Case& c : cases) {
    const ShellSwitches s = parseSwitches(c.line);
    EXPECT_EQ(s.noDemo, c.noDemo) << c.line;
    EXPECT_EQ(s.noNanoSiemens, c.noNano) << c.line;
  }
}

TEST(ShellSettings, TestTwoMeansDemo) {
  const tavix::test::TempFolder folder("tavix-shell");
  const std::string path = folder.file("tavix-shell-settings.ini");
  std::ofstream(path) << "[unit]\ntest=2\n300V=1\n";
  UnitSettings s = readUnitSettings(path);
  EXPECT_TRUE(s.demo());
  EXPECT_EQ(s.has300V, 1);
  std::ofstream(path) << "[Unit]\nTEST=1\n";
  EXPECT_FALSE(readUnitSettings(path).demo());
  std::filesystem::remove(path);
  EXPECT_FALSE(readUnitSettings(path).demo());
}

}  // namespace
}  // namespace panel
