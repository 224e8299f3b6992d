#include "driver/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/profile.h"
#include "tests/support/temp_folder.h"

namespace driver {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ini_ = folder_.file("TavixPlus.ini"); }
  void write(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
  std::string read() const {
    std::ifstream in(ini_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Values that differ from every default, to show which ones a load keeps.
  static DriverSettings current() {
    DriverSettings s;
    s.locale = 1;
    s.debugMask = 5;
    s.commPort = 3;
    s.commSettings = "9600,n,8,1";
    s.dmmPort = 4;
    return s;
  }

  tavix::test::TempFolder folder_{"tavix-settings"};
  const std::string& dir_ = folder_.path();
  std::string ini_;
};

TEST_F(SettingsTest, MissingFileGivesDefaults) {
  DriverSettings s = current();
  FunctionModel model;
  LoadSettings(dir_ + "/none.ini", s, model);
  EXPECT_EQ(s.locale, 0);
  EXPECT_EQ(s.debugMask, 0);
  EXPECT_FALSE(s.testMode || s.pelor || s.has300V || s.cjcOn);
  EXPECT_TRUE(s.switch12V5V);
  EXPECT_EQ(s.password, "brev");
  EXPECT_EQ(s.defaultPassword, "brev");
  EXPECT_EQ(s.commPort, 3);  // the bus control's own port and settings stay
  EXPECT_EQ(s.commSettings, "9600,n,8,1");
  EXPECT_EQ(s.dmmPort, 4);
  EXPECT_EQ(s.unitName(), "Tavix");
  EXPECT_EQ(s.defaultTerminals, DriverSettings().defaultTerminals);
  EXPECT_EQ(s.defaultTerminals[2], 3);
  EXPECT_EQ(s.capFactors, (std::array<double, 7>{}));
  EXPECT_EQ(s.indFactors, (std::array<double, 12>{}));
  EXPECT_EQ(s.cjcOffset, 0);

  // A folder in the file's place cannot be read either.
  s = current();
  LoadSettings(dir_, s, model);
  EXPECT_EQ(s.password, "brev");
  EXPECT_EQ(s.commPort, 3);
}

TEST_F(SettingsTest, ValuesAndJunk) {
  using Check = std::function<void(const DriverSettings&)>;
  static const char kJunk[] = "\xff\xfe[Unit]\0Debug=7\n\x01\x02=\x03\n";
  struct Case {
    std::string text;
    Check check;
  } const cases[] = {
      {"[Unit]\nDebug=999\n", [](auto& s) { EXPECT_EQ(s.debugMask, 5); }},
      {"[Unit]\nDebug=-1\n", [](auto& s) { EXPECT_EQ(s.debugMask, 5); }},
      {"[Unit]\nDebug=129\n",
       [](auto& s) {
         EXPECT_EQ(s.debugMask, 129);
         EXPECT_TRUE(s.suppressDebugBox());
       }},
      {"[Unit]\nDebug=lots\n", [](auto& s) { EXPECT_EQ(s.debugMask, 0); }},
      {"[Unit]\nLocale=-1\n", [](auto& s) { EXPECT_EQ(s.locale, 1); }},
      {"[Unit]\nLocale=2\n", [](auto& s) { EXPECT_EQ(s.locale, 1); }},
      {"[unit]\nlocale=0\n", [](auto& s) { EXPECT_EQ(s.locale, 0); }},
      {"[Unit]\nPelor=1\nTEST=2\n300V=1\nSwitch12V5V=0\n",
       [](auto& s) {
         EXPECT_TRUE(s.pelor && s.testMode && s.has300V);
         EXPECT_FALSE(s.switch12V5V);
         EXPECT_EQ(s.unitName(), "Pelor");
       }},
      {"[Comms]\nPort=70000\nDMM Port=-40000\n",
       [](auto& s) {
         EXPECT_EQ(s.commPort, 3);
         EXPECT_EQ(s.dmmPort, 4);
       }},
      {"[Comms]\nPort=12\nDMM Port=32767\nSettings=19200,e,7,2\n",
       [](auto& s) {
         EXPECT_EQ(s.commPort, 12);
         EXPECT_EQ(s.dmmPort, 32767);
         EXPECT_EQ(s.commSettings, "19200,e,7,2");
       }},
      {"[Comms]\nSettings=\n", [](auto& s) { EXPECT_EQ(s.commSettings, "9600,n,8,1"); }},
      {"[Default Terminals]\nFunction4=2\nFunction25=5\nFunction1=1\n",
       [](auto& s) {
         EXPECT_EQ(s.defaultTerminals[4], 2);
         EXPECT_EQ(s.defaultTerminals[25], 5);
         EXPECT_EQ(s.defaultTerminals[1], 1);
       }},
      {"[Default Terminals]\nFunction4=6\nFunction5=300\nFunction7=abc\nFunction0=0\n",
       [](auto& s) {
         EXPECT_EQ(s.defaultTerminals[4], 1);
         EXPECT_EQ(s.defaultTerminals[5], 3);
         EXPECT_EQ(s.defaultTerminals[7], 1);
         EXPECT_EQ(s.defaultTerminals[0], 0);
       }},
      {"[CJC]\nCJC ON=1\nOffset=0,5\n",
       [](auto& s) {
         EXPECT_TRUE(s.cjcOn);
         EXPECT_EQ(s.cjcOffset, 0.5);
       }},
      {"[CJC]\nCJC ON=yes\nOffset=0.5\n",
       [](auto& s) {
         EXPECT_FALSE(s.cjcOn);
         EXPECT_EQ(s.cjcOffset, 0.5);
       }},
      {"[Capacitor Cal Factors]\nCap0=1,25e-3\nCap6=-2\nCap7=9\n[Inductor Cal Factors]\n"
       "Ind11=0.75\nInd3=junk\n",
       [](auto& s) {
         EXPECT_EQ(s.capFactors[0], 1.25e-3);
         EXPECT_EQ(s.capFactors[6], -2);
         EXPECT_EQ(s.indFactors[11], 0.75);
         EXPECT_EQ(s.indFactors[3], 0);
       }},
      {"[Calibration]\nPassword=MiXeD Пароль\n",
       [](auto& s) {
         EXPECT_EQ(s.password, "mixed пароль");
         EXPECT_EQ(s.defaultPassword, "brev");
       }},
      {"[Calibration]\nDefaultPassword=Site7\n",
       [](auto& s) {
         EXPECT_EQ(s.defaultPassword, "site7");
         EXPECT_EQ(s.password, "site7");
       }},
      {"[Calibration]\nDefaultPassword=\nPassword=\n",
       [](auto& s) {
         EXPECT_EQ(s.defaultPassword, "brev");
         EXPECT_EQ(s.password, "");
       }},
      // Truncated files: what is there is read, the rest takes its default.
      {"[Unit]\nLocale=1\nDebug=1", [](auto& s) { EXPECT_EQ(s.debugMask, 1); }},
      {"[Unit]\nDeb", [](auto& s) { EXPECT_EQ(s.debugMask, 0); }},
      {"[Uni", [](auto& s) { EXPECT_EQ(s.locale, 0); }},
      {std::string(kJunk, sizeof kJunk - 1), [](auto& s) { EXPECT_EQ(s.debugMask, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write(c.text);
    DriverSettings s = current();
    LoadSettings(ini_, s);
    c.check(s);
  }
}

TEST_F(SettingsTest, LongTextIsCutWithoutBreakingACharacter) {
  write("[Calibration]\nPassword=a" + std::string(200, 'x') + std::string(30, '\0') + "\n" +
        "[Comms]\nSettings=" + std::string(254, 'x') + "ЖЖ\n");
  DriverSettings s;
  LoadSettings(ini_, s);
  EXPECT_EQ(s.password, "a" + std::string(200, 'x'));
  EXPECT_EQ(s.commSettings, std::string(254, 'x'));
}

TEST_F(SettingsTest, SaveKeepsEverythingElseAndWritesKeysInOrder) {
  write(
      "; site settings\n"
      "[Unit]\n"
      "TEST=2\n"
      "300V=1\n"
      "\n"
      "[Ports]\n"
      "COM1=/dev/ttyUSB0\n"
      "\n"
      "[Comms]\n"
      "Settings=9600,n,8,1\n"
      "Extra=kept\n");
  DriverSettings s = current();
  s.password = "secret";
  FunctionModel model;
  ASSERT_EQ(model.FunctionSetDefaultTerminal(4, 2), 0);
  ASSERT_FALSE(SaveSettings(ini_, s, model));
  std::string expected =
      "; site settings\n"
      "[Unit]\n"
      "TEST=2\n"
      "300V=1\n"
      "Locale=1\n"
      "\n"
      "[Ports]\n"
      "COM1=/dev/ttyUSB0\n"
      "\n"
      "[Comms]\n"
      "Settings=9600,n,8,1\n"
      "Extra=kept\n"
      "Port=3\n"
      "DMM Port=4\n"
      "[Calibration]\n"
      "Password=secret\n"
      "[Default Terminals]\n";
  const int defaults[] = {0, 1, 3, 1, 2, 3, 1, 1, 4, 4, 1, 4, 4, 1, 3, 1, 3,
                          1, 1, 6, 6, 7, 7, 7, 8, 9, 9, 1, 3, 1, 7, 7, 10};
  for (int f = 0; f < 33; ++f) {
    expected += "Function" + std::to_string(f) + "=" + std::to_string(defaults[f]) + "\n";
  }
  EXPECT_EQ(read(), expected);

  // What was saved loads back.
  DriverSettings back;
  FunctionModel fresh;
  LoadSettings(ini_, back, fresh);
  EXPECT_EQ(back.locale, 1);
  EXPECT_EQ(back.password, "secret");
  EXPECT_EQ(back.commPort, 3);
  EXPECT_EQ(back.dmmPort, 4);
  EXPECT_EQ(back.defaultTerminals[4], 2);
  uint8_t term = 0;
  EXPECT_EQ(fresh.FunctionGetDefaultTerminal(4, term), 0);
  EXPECT_EQ(term, 2);
}

TEST_F(SettingsTest, FailedSaveReportsAndKeepsTheFile) {
  const std::string text = "[Unit]\nLocale=0\n[Ports]\nCOM2=/dev/ttyS9\n";
  write(text);
  DriverSettings s = current();
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(ini_.c_str(), 0444), 0);
    EXPECT_TRUE(SaveSettings(ini_, s));
    EXPECT_EQ(read(), text);
    ASSERT_EQ(::chmod(ini_.c_str(), 0644), 0);
  }
  EXPECT_TRUE(SaveSettings(dir_ + "/missing/TavixPlus.ini", s));
  EXPECT_TRUE(SaveSettings(dir_, s));  // a folder is not replaced
  EXPECT_TRUE(fs::is_directory(dir_));
}

TEST(TextToNumber, LeadingNumberWithEitherSeparator) {
  struct Case {
    const char* text;
    double value;
  } const cases[] = {
      {"1,25", 1.25},     {"1.25", 1.25}, {"  -0,5x", -0.5}, {"+2", 2},       {".5", 0.5},
      {"-.5", -0.5},      {"1e3", 1000},  {"1e", 1},         {"2E-3V", 2e-3}, {"12abc", 12},
      {"1,234.5", 1.234}, {"", 0},        {"abc", 0},        {"- 1", 0},      {"1e999", 0},
      {"inf", 0},         {"nan", 0},     {"0x10", 0},       {".", 0},        {"\t7", 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << c.text;
}

TEST(lowerCaseText, AsciiAndCyrillic) {
  EXPECT_EQ(lowerCaseText("BrEv"), "brev");
  EXPECT_EQ(lowerCaseText("ПАРОЛЬ Ёж"), "пароль ёж");
  EXPECT_EQ(lowerCaseText("ÄÖ\xd0"),
            "ÄÖ\xd0");  // other scripts and a cut sequence pass as they are
}

TEST_F(SettingsTest, CalDates) {
  EXPECT_EQ(calDateKey(1, 2), "F01R02");
  EXPECT_EQ(calDateKey(27, 14), "F27R14");

  const automation::Date day = automation::Date::fromYmdHms(2024, 5, 1);
  const automation::Date moment = automation::Date::fromYmdHms(2024, 5, 1, 13, 45, 10);
  write("[Ports]\nCOM1=/dev/ttyUSB0\n");
  ASSERT_FALSE(WriteCalDate(ini_, 1, 2, day));
  ASSERT_FALSE(WriteCalDate(ini_, 3, 1, moment));
  EXPECT_EQ(read(),
            "[Ports]\nCOM1=/dev/ttyUSB0\n[Cal Dates]\nF01R02=2024-05-01\n"
            "F03R01=2024-05-01 13:45:10\n");
  EXPECT_EQ(ReadCalDate(ini_, 1, 2), day);
  EXPECT_EQ(ReadCalDate(ini_, 3, 1), moment);
  EXPECT_EQ(ReadCalDate(ini_, 2, 2), automation::Date{});
  EXPECT_EQ(ReadCalDate(dir_ + "/none.ini", 1, 2), automation::Date{});

  platform::writeProfileString(ini_, "Cal Dates", "F01R02", "yesterday");
  EXPECT_EQ(ReadCalDate(ini_, 1, 2), automation::Date{});
}

}  // namespace
}  // namespace driver
