/*
 * Exercises the settings-file reader and writer: Profile parses text in memory, and the classic
 * getProfileString, getProfileInt and writeProfile calls work on files. The same case tables run
 * against both forms, each once with LF and once with CR LF line ends. File reads answer from an
 * index that is rebuilt only when the file changes, which profileIndexParseCount shows. Writes
 * replace the file as a whole, follow links, keep permissions and line ends, refuse bad names and
 * oversized files, and leave the old file untouched when they fail.
 */
#include "platform/profile.h"

#include "platform/profile_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class TempDir : public tavix::test::TempFolder {
 public:
  TempDir() : TempFolder("tavix-profile") {}
};

void writeText(const std::string& path, const std::string& text) {
  // Binary mode writes CR bytes exactly as given; the stream is not checked for errors.
  std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Names come in directory order, so tests sort them or expect a single entry; a leftover temporary
// file would show up here.
std::vector<std::string> folderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// One text that covers comments, a key before any section, spaces around names and values, paired
// and unpaired quotes, signs, numbers out of range, junk, a second section that differs only in
// case and spaces, duplicate keys, and a header that never closes.
const char* const kSample =
    "; written by hand\n"
    "orphan=before any section\n"
    "[Unit]\n"
    "  Locale = 1  \n"
    "Debug=129abc\n"
    "Name=\"Quoted Value\"\n"
    "Single='x'\n"
    "Mixed=\"x'\n"
    "Empty=\n"
    "Neg=-42\n"
    "Plus= +7\n"
    "Huge=99999999999999999999999\n"
    "HugeNeg=-99999999999999999999999\n"
    "Junk=abc\n"
    "# not a key=1\n"
    "[ unit ]\n"
    "Locale=5\n"
    "Extra=only in the second one\n"
    "[Ports]\n"
    "COM1=/dev/ttyUSB0\n"
    "Dup=first\n"
    "Dup=second\n"
    "[Open";  // no ']' and no final line break

// Puts a CR before every LF. kSample has no final LF, so its CR LF form also ends without a CR.
std::string withCrLf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct StringCase {
  const char* section;
  const char* key;
  const char* def;
  size_t maxLen;
  const char* expected;
};

// Locale is read as 1, not the 5 under "[ unit ]": the first matching section wins, even when the
// later header differs in case and has spaces.
const StringCase kStringCases[] = {
    {"UNIT", "locale", "d", 4095, "1"},            // names without regard to case, trimmed
    {"Unit", "Name", "d", 4095, "Quoted Value"},   // enclosing double quotes removed
    {"Unit", "Single", "d", 4095, "x"},            // and single quotes
    {"Unit", "Mixed", "d", 4095, "\"x'"},          // quotes that do not pair stay
    {"Unit", "Empty", "d", 4095, ""},              // present but empty is not missing
    {"Unit", "Extra", "d", 4095, "d"},             // a second [Unit] is never consulted
    {"Ports", "Dup", "d", 4095, "first"},          // the first of two keys
    {"Ports", "com1", "d", 4095, "/dev/ttyUSB0"},  //
    {"Unit", "# not a key", "d", 4095, "d"},       // comments are not keys
    {"", "orphan", "d", 4095, "d"},                // lines before the first section
    {"Open", "x", "d", 4095, "d"},                 // "[Open" is no header
    {"Missing", "Locale", "default", 4095, "default"},
    {"Unit", "Missing", "default", 4095, "default"},
    {"Unit", "Name", "d", 6, "Quoted"},        // cut to maxLen
    {"Unit", "Missing", "default", 3, "def"},  // the default too
    {"Unit", "Name", "d", 0, ""},
};

// Reading stops at the first non-digit: "129abc" gives 129, "abc" gives 0, and an empty value
// gives the default. Values out of range clamp to LONG_MAX or LONG_MIN.
const struct IntCase {
  const char* key;
  long def;
  long expected;
} kIntCases[] = {
    {"Locale", -1, 1},         {"Debug", -1, 129}, {"Junk", -1, 0}, {"Empty", -1, -1},
    {"Neg", -1, -42},          {"Plus", -1, 7},    {"Name", -1, 0}, {"Huge", -1, LONG_MAX},
    {"HugeNeg", -1, LONG_MIN}, {"Nope", 256, 256},
};

class ProfileReadTest : public ::testing::TestWithParam<bool> {
 protected:
  // A parameter of true runs every test on the CR LF form of the sample.
  Profile profile_ = Profile::parse(GetParam() ? withCrLf(kSample) : std::string(kSample));
};

TEST_P(ProfileReadTest, Strings) {
  for (const StringCase& c : kStringCases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(profile_.getString(c.section, c.key, c.def, c.maxLen), c.expected);
  }
  // Section names match without regard to case. section() returns every entry in file order, both
  // Dup lines included.
  EXPECT_TRUE(profile_.hasSection("ports"));
  EXPECT_FALSE(profile_.hasKey("Ports", "COM2"));
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(profile_.section("PORTS"),
            (Entries{{"COM1", "/dev/ttyUSB0"}, {"Dup", "first"}, {"Dup", "second"}}));
}

TEST_P(ProfileReadTest, WholeNumbers) {
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(profile_.getInt("Unit", c.key, c.def), c.expected);
  }
}

TEST_P(ProfileReadTest, TextIsKeptLineForLine) {
  // Both forms give back the LF text plus a final line break, so the CR bytes of the CR LF form do
  // not appear.
  std::string expected = std::string(kSample) + "\n";  // only a final line break is added
  EXPECT_EQ(profile_.text(), expected);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ProfileReadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CrLf" : "Lf"; });

TEST(ProfileRead, MissingFileGivesDefaults) {
  TempDir dir;
  EXPECT_EQ(getProfileString(dir.file("none.ini"), "Unit", "Locale", "x"), "x");
  EXPECT_EQ(getProfileInt(dir.file("none.ini"), "Unit", "Locale", 3), 3);
  // A folder given as the file path also yields the defaults.
  EXPECT_EQ(getProfileInt(dir.path(), "Unit", "Locale", 3), 3);  // a folder is no file
}

TEST(ProfileRead, JunkNeverBreaksTheReader) {
  Profile empty = Profile::parse("");
  EXPECT_EQ(empty.getString("A", "k", "d"), "d");
  EXPECT_EQ(empty.text(), "");

  using namespace std::string_literals;
  // NUL bytes sit inside values and on a line of their own. "va\0lue" reads as "va", and "1\0002"
  // reads as 1.
  Profile nul = Profile::parse("[A]\nk=va\0lue\nn=1\0002\n\0[B]\r\r\nb=\r\n"s);
  EXPECT_EQ(nul.getString("A", "k", "d"), "va");  // a value ends at NUL, as a C string
  EXPECT_EQ(nul.getInt("A", "n", 9), 1);

  std::string junk;
  // A fixed linear congruential seed makes the 200,000 bytes the same on every run. About one byte
  // in three comes from the characters that matter to the parser.
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char pick[] = {'[', ']', '=', '\n', '\r', '"', '\'', ' ', ';', '\0', 'a', '\xff'};
    junk += (seed >> 16) % 3 == 0 ? pick[(seed >> 8) % sizeof pick] : static_cast<char>(seed >> 8);
  }
  Profile p = Profile::parse(junk);
  p.getString("a", "a", "d");
  p.getInt("a", "a", 0);
  // Even after such junk, a value that was set must read back.
  p.setString("a", "a", "b");
  EXPECT_EQ(p.getString("a", "a", "d"), "b");
}

TEST(ProfileRead, HugeLines) {
  // big is 4 MiB of '7'. Next comes a 3 MiB line of 'x', then a "[" line with no closing bracket,
  // so "after" still belongs to [A].
  const std::string big(4 << 20, '7');
  std::string text =
      "[A]\nlong=" + big + "\n" + std::string(3 << 20, 'x') + "\n[" + big + "\nafter=yes\n[B]\nk=v";
  TempDir dir;
  writeText(dir.file("big.ini"), text);
  // Far beyond any settings file: refused from the file, still parsed right as text.
  EXPECT_FALSE(Profile::load(dir.file("big.ini")).hasSection("A"));
  Profile p = Profile::parse(text);
  // The default maxLen cuts the value to 4095 characters, and passing the full size returns all of
  // it. As a number, the run of sevens clamps to LONG_MAX.
  EXPECT_EQ(p.getString("A", "long", ""), big.substr(0, 4095));
  EXPECT_EQ(p.getString("A", "long", "", big.size()), big);
  EXPECT_EQ(p.getInt("A", "long", 0), LONG_MAX);
  EXPECT_EQ(p.getString("A", "after", ""), "yes");
  EXPECT_EQ(p.getString("B", "k", ""), "v");
}

class ProfileFileReadTest : public ::testing::TestWithParam<bool> {
 protected:
  TempDir dir_;
  std::string ini_ = dir_.file("sample.ini");
  // Each instance writes the sample file in LF or CR LF form before its test runs.
  void SetUp() override { writeText(ini_, GetParam() ? withCrLf(kSample) : std::string(kSample)); }
};

// The classic calls answer from their own index of the file, by the same rules.
TEST_P(ProfileFileReadTest, ClassicCallsFollowTheSameRules) {
  for (const StringCase& c : kStringCases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(getProfileString(ini_, c.section, c.key, c.def, c.maxLen), c.expected);
  }
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(getProfileInt(ini_, "Unit", c.key, c.def), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ProfileFileReadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CrLf" : "Lf"; });

// Sets the file's modification time an hour back, as for a file written long before it is read.
void settle(const std::string& path) {
  // UTIME_OMIT leaves the access time alone; only the modification time moves an hour back, so the
  // index treats the file as settled.
  timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ProfileRead, FileIsParsedOncePerVersion) {
  TempDir dir;
  const std::string ini = dir.file("TavixPlus.ini");
  std::string text = "[Cal Dates]\n";
  for (int i = 0; i < 500; ++i)
    text += "F" + std::to_string(i) + "=day " + std::to_string(i) + "\n";
  writeText(ini, text);
  settle(ini);
  // 500 lookups with names in a different case must cost a single parse.
  uint64_t before = profileIndexParseCount();
  for (int i = 0; i < 500; ++i)
    ASSERT_EQ(getProfileString(ini, "cal dates", "f" + std::to_string(i), ""),
              "day " + std::to_string(i));
  EXPECT_EQ(profileIndexParseCount() - before, 1u);

  // Replaced behind our back (another inode, as an editor saves), and by a write of our own.
  const std::string other = dir.file("other.ini");
  writeText(other, "[Cal Dates]\nF1=changed\n");
  settle(other);
  // The rename puts a different inode under the same name, and the next read must see the new
  // text.
  ASSERT_EQ(::rename(other.c_str(), ini.c_str()), 0);
  EXPECT_EQ(getProfileString(ini, "Cal Dates", "F1", ""), "changed");
  // A false Error means the write succeeded.
  ASSERT_FALSE(writeProfileString(ini, "Cal Dates", "F1", "written"));
  EXPECT_EQ(getProfileString(ini, "Cal Dates", "F1", ""), "written");

  // Written in place with the same size, within the tick of the file system's clock: a file
  // this young is read again every time.
  writeText(ini, "[Cal Dates]\nF1=Written\n");
  // Two writes of equal size within the same second: each read parses again because the file is
  // that young.
  EXPECT_EQ(getProfileString(ini, "Cal Dates", "F1", ""), "Written");
  writeText(ini, "[Cal Dates]\nF1=wRitten\n");
  EXPECT_EQ(getProfileString(ini, "Cal Dates", "F1", ""), "wRitten");
  settle(ini);
  before = profileIndexParseCount();
  // Once the file is settled again, two reads of different kinds share one parse.
  EXPECT_EQ(getProfileString(ini, "Cal Dates", "F1", ""), "wRitten");
  EXPECT_EQ(getProfileInt(ini, "Cal Dates", "F2", -1), -1);
  EXPECT_EQ(profileIndexParseCount() - before, 1u);
}

TEST(ProfileRead, TooLargeFileIsRefusedAndKept) {
  TempDir dir;
  const std::string ini = dir.file("TavixPlus.ini");
  // The text is padded with a comment line to exactly one byte past kMaxSettingsFileBytes.
  std::string text = "[Unit]\nLocale=1\n;";
  text += std::string(kMaxSettingsFileBytes + 1 - text.size(), 'x');
  writeText(ini, text);
  EXPECT_EQ(getProfileString(ini, "Unit", "Locale", "d"), "d");
  EXPECT_EQ(getProfileInt(ini, "Unit", "Locale", -1), -1);
  // Loading refuses the file as well, so it appears to have no sections.
  EXPECT_FALSE(Profile::load(ini).hasSection("Unit"));
  Error e = writeProfileString(ini, "Unit", "Locale", "2");
  EXPECT_EQ(e.number, EFBIG);
  EXPECT_NE(e.description.find(std::to_string(kMaxSettingsFileBytes)), std::string::npos)
      << e.description;
  // The refused write changed nothing on disk.
  EXPECT_EQ(readText(ini), text);

  // One byte less is a settings file still.
  text.pop_back();
  writeText(ini, text);
  EXPECT_EQ(getProfileInt(ini, "Unit", "Locale", -1), 1);
}

// Writes ------------------------------------------------------------------------------------

const char* const kSettings =
    "; Tavix settings\n"
    "[Unit]\n"
    "Locale=0\n"
    "TEST=2\n"
    "300V=1\n"
    "\n"
    "[Ports]\n"
    "; the USB adapter\n"
    "COM1=/dev/ttyUSB0\n"
    "\n"
    "[Comms]\n"
    "port = 1\n"
    "Settings=115200,n,8,1\n";

TEST(ProfileWrite, DriverKeyLeavesEverythingElse) {
  TempDir dir;
  const std::string ini = dir.file("TavixPlus.ini");
  writeText(ini, kSettings);

  // "Port" finds "port = 1" without regard to case. The key keeps its spelling, but the spaces
  // around '=' go.
  ASSERT_FALSE(writeProfileString(ini, "COMMS", "Port", "3"));    // in place, spelling kept
  // A new key goes after the section's last key and before the blank line that follows it.
  ASSERT_FALSE(writeProfileString(ini, "Unit", "Debug", "129"));  // before the blank line
  // A section that does not exist yet is added at the end of the file.
  ASSERT_FALSE(writeProfileString(ini, "Cal Dates", "F01R02", "2024-05-01"));  // new section
  EXPECT_EQ(readText(ini),
            "; Tavix settings\n"
            "[Unit]\n"
            "Locale=0\n"
            "TEST=2\n"
            "300V=1\n"
            "Debug=129\n"
            "\n"
            "[Ports]\n"
            "; the USB adapter\n"
            "COM1=/dev/ttyUSB0\n"
            "\n"
            "[Comms]\n"
            "port=3\n"
            "Settings=115200,n,8,1\n"
            "[Cal Dates]\n"
            "F01R02=2024-05-01\n");
}

TEST(ProfileWrite, SectionsAndKeysRemovedAndReplaced) {
  Profile p = Profile::parse(std::string(kSettings) + "[Ports]\nCOM9=/dev/null\n");
  // setSection replaces the section's keys. The value " 5 " is stored as given and still reads as
  // the number 5.
  p.setSection("Unit", {{"Locale", "1"}, {"Debug", " 5 "}});
  p.removeKey("Comms", "SETTINGS");
  // Both [Ports] sections go, along with their comment and keys.
  p.removeSection("ports");  // both of them
  p.setSection("Default Terminals", {{"Function0", "1"}});
  EXPECT_EQ(p.text(),
            "; Tavix settings\n"
            "[Unit]\n"
            "Locale=1\n"
            "Debug= 5 \n"
            "\n"
            "[Comms]\n"
            "port = 1\n"
            "[Default Terminals]\n"
            "Function0=1\n");
  EXPECT_EQ(p.getInt("Unit", "Debug", 0), 5);

  TempDir dir;
  const std::string ini = dir.file("s.ini");
  // writeProfileSection creates the file when it does not exist yet.
  ASSERT_FALSE(writeProfileSection(ini, "Unit", {{"A", "1"}, {"B", "2"}}));
  EXPECT_EQ(readText(ini), "[Unit]\nA=1\nB=2\n");
}

TEST(ProfileWrite, BatchWritesInOrderInOneReplacement) {
  TempDir dir;
  const std::string ini = dir.file("TavixPlus.ini");
  writeText(ini, kSettings);
  // The three writes are applied in order into one new file; Calibration is new, so it is added at
  // the end.
  ASSERT_FALSE(writeProfileStrings(
      ini, {{"Comms", "Port", "4"}, {"Unit", "Locale", "1"}, {"Calibration", "Password", "x"}}));
  EXPECT_EQ(readText(ini),
            "; Tavix settings\n"
            "[Unit]\n"
            "Locale=1\n"
            "TEST=2\n"
            "300V=1\n"
            "\n"
            "[Ports]\n"
            "; the USB adapter\n"
            "COM1=/dev/ttyUSB0\n"
            "\n"
            "[Comms]\n"
            "port=4\n"
            "Settings=115200,n,8,1\n"
            "[Calibration]\n"
            "Password=x\n");
  // One bad name refuses the batch before anything is written.
  EXPECT_EQ(writeProfileStrings(ini, {{"Unit", "Locale", "0"}, {"Unit", "a=b", "1"}}).number,
            EINVAL);
  // The refused batch changed nothing: Locale is still 1, and no temporary file was left behind.
  EXPECT_EQ(getProfileInt(ini, "Unit", "Locale", -1), 1);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"TavixPlus.ini"});
}

TEST(ProfileWrite, WrittenTextCannotForgeLines) {
  TempDir dir;
  const std::string ini = dir.file("s.ini");
  writeText(ini, kSettings);
  // A value with line breaks is stored with spaces in their place, so it cannot add headers or
  // keys.
  ASSERT_FALSE(writeProfileString(ini, "Unit", "Name", "a\n[Ports]\nCOM1=/dev/evil"));
  EXPECT_EQ(getProfileString(ini, "Ports", "COM1", ""), "/dev/ttyUSB0");
  EXPECT_EQ(getProfileString(ini, "Unit", "Name", ""), "a [Ports] COM1=/dev/evil");

  // The refused names are a key with '=', a section with ']', a key starting with '[', a key with
  // a line break, and an empty section or key.
  const std::pair<const char*, const char*> refused[] = {
      {"Unit", "a=b"}, {"Un]it", "k"}, {"Unit", "[k"}, {"Unit", "k\nx"}, {"", "k"}, {"Unit", ""}};
  for (auto [section, key] : refused) {
    EXPECT_EQ(writeProfileString(ini, section, key, "v").number, EINVAL) << section << key;
  }
  EXPECT_EQ(writeProfileSection(ini, "Unit", {{"a=b", "1"}}).number, EINVAL);
  EXPECT_EQ(getProfileInt(ini, "Unit", "Locale", -1), 0);  // untouched by refused writes
}

TEST(ProfileSave, ReplacesWholeAndLeavesNoTemporaryFiles) {
  TempDir dir;
  const std::string ini = dir.file("TavixPlus.ini");
  writeText(ini, kSettings);
  ASSERT_EQ(::chmod(ini.c_str(), 0640), 0);
  for (int i = 0; i < 5; ++i) {
    // Five whole-file replacements in a row must leave no temporary files behind.
    ASSERT_FALSE(writeProfileString(ini, "Unit", "Locale", std::to_string(i)));
  }
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"TavixPlus.ini"});
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  // The replacement keeps the mode the old file had.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A link stays a link; the file it points to gets the text.
  const std::string link = dir.file("link.ini");
  ASSERT_EQ(::symlink(ini.c_str(), link.c_str()), 0);
  // Writing through the link replaces the file it points to and leaves the link itself in place.
  ASSERT_FALSE(writeProfileString(link, "Unit", "Locale", "1"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(getProfileInt(ini, "Unit", "Locale", -1), 1);
}

TEST(ProfileSave, DanglingLinkGetsItsTargetWritten) {
  TempDir dir;
  ASSERT_TRUE(fs::create_directory(dir.file("real")));
  const struct {
    const char* link;
    std::string to;  // as the link holds it
    std::string target;
  } cases[] = {
      {"relative.ini", "real/a.ini", dir.file("real/a.ini")},
      {"absolute.ini", dir.file("real/b.ini"), dir.file("real/b.ini")},
      {"chain.ini", "relative.ini", dir.file("real/a.ini")},  // through another link
  };
  // A relative link is resolved against the link's own folder. The chain case follows relative.ini
  // to the same file, so a.ini ends up with both keys.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string link = dir.file(c.link);
    ASSERT_EQ(::symlink(c.to.c_str(), link.c_str()), 0);
    ASSERT_FALSE(writeProfileString(link, "Unit", c.link, "1"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(getProfileInt(c.target, "Unit", c.link, -1), 1);
  }
  EXPECT_EQ(readText(dir.file("real/a.ini")), "[Unit]\nrelative.ini=1\nchain.ini=1\n");
  auto entries = folderEntries(dir.file("real"));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"a.ini", "b.ini"}));

  ASSERT_EQ(::symlink("loop2.ini", dir.file("loop1.ini").c_str()), 0);
  ASSERT_EQ(::symlink("loop1.ini", dir.file("loop2.ini").c_str()), 0);
  // Two links that point at each other give ELOOP, and neither link is replaced.
  EXPECT_EQ(writeProfileString(dir.file("loop1.ini"), "Unit", "k", "1").number, ELOOP);
  EXPECT_TRUE(fs::is_symlink(dir.file("loop1.ini")));
}

TEST(ProfileSave, LineEndsAndCarriageReturnsSurviveSaves) {
  // Only the CR just before LF belongs to the line end; any other trailing CRs are part of the
  // value, so "v=x\r\r\r\n" reads as "x\r\r".
  const struct {
    const char* name;
    std::string text;
    std::string value;  // of [A] v
  } cases[] = {
      {"CR LF file", "[A]\r\nv=x\r\n", "x"},
      {"CR LF file, value ending in CRs", "[A]\r\nv=x\r\r\r\n", "x\r\r"},
      {"LF file, value ending in CRs", "[A]\nv=x\r\r\n", "x\r\r"},
      {"CR LF file without a last line end", "[A]\r\nv=x\r", "x\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string ini = dir.file("s.ini");
    writeText(ini, c.text);
    std::string first;
    for (int i = 0; i < 3; ++i) {
      ASSERT_FALSE(writeProfileString(ini, "B", "n", std::to_string(i)));
      EXPECT_EQ(getProfileString(ini, "A", "v", "d"), c.value);
      if (i == 0) first = readText(ini);
    }
    // The file's line end is taken from its first line end: CR LF when "\r\n" comes before the
    // first bare LF.
    const std::string end = c.text.find("\r\n") < c.text.find('\n') ? "\r\n" : "\n";
    EXPECT_EQ(first.substr(0, 3 + end.size()), "[A]" + end);
    // The new section is written with the file's own line end: "[B]" and "n=0" make 6 characters,
    // plus two line ends.
    EXPECT_EQ(first.substr(first.size() - 6 - 2 * end.size()), "[B]" + end + "n=0" + end);
    // Later saves give the same size, so no CR is added or lost from one save to the next.
    EXPECT_EQ(readText(ini).size(), first.size());  // nothing drifts from one save to the next
  }
}

TEST(ProfileSave, NewFileFollowsUmaskAndNoFolderIsMade) {
  TempDir dir;
  const std::string ini = dir.file("new.ini");
  // A umask of 027 turns 0666 into 0640 for the new file.
  mode_t old = ::umask(027);
  Error e = writeProfileString(ini, "Unit", "Locale", "1");
  ::umask(old);
  ASSERT_FALSE(e) << e.description;
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A missing parent folder gives ENOENT; the folder is not created.
  EXPECT_EQ(writeProfileString(dir.file("sub/new.ini"), "Unit", "Locale", "1").number, ENOENT);
  EXPECT_FALSE(fs::exists(dir.file("sub")));
}

TEST(ProfileSave, FailuresReturnAnErrorAndKeepTheOldFile) {
  TempDir dir;
  const std::string ini = dir.file("TavixPlus.ini");
  writeText(ini, kSettings);

  // A folder that is a regular file: nothing can be created in it, whoever we are.
  Error e = writeProfileString(ini + "/x.ini", "Unit", "Locale", "1");
  // Using a regular file as a folder gives ENOTDIR, and the description is filled in.
  EXPECT_EQ(e.number, ENOTDIR);
  EXPECT_FALSE(e.description.empty());

  // A settings path that is a folder cannot be read, so it is not replaced either.
  ASSERT_TRUE(fs::create_directory(dir.file("folder.ini")));
  // The write fails, and the folder is left as it was.
  EXPECT_TRUE(writeProfileString(dir.file("folder.ini"), "Unit", "Locale", "1"));
  EXPECT_TRUE(fs::is_directory(dir.file("folder.ini")));

  // The disk fills up half-way through the new text: the old file is as it was.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, going past the 1024-byte size limit makes the write fail with EFBIG
  // instead of killing the process.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  e = writeProfileString(ini, "Unit", "Big", std::string(4096, 'b'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(e.number, EFBIG);
  EXPECT_EQ(readText(ini), kSettings);

  // Permission bits only stop someone other than root.
  if (::geteuid() != 0) {
    // A read-only folder blocks the new file, so the write gives EACCES.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    EXPECT_EQ(writeProfileString(ini, "Unit", "Locale", "1").number, EACCES);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // With the folder writable again, a read-only file is still refused with EACCES and keeps its
    // text.
    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
    EXPECT_EQ(writeProfileString(ini, "Unit", "Locale", "1").number, EACCES);
    EXPECT_EQ(readText(ini), kSettings);
  }
  // No temporary file survives any of the failures.
  auto entries = folderEntries(dir.path());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"TavixPlus.ini", "folder.ini"}));
}

}  // namespace
}  // namespace platform
