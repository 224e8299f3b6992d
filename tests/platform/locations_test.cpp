#include "platform/locations.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Sets the variables a case needs and puts every one back afterwards.
class LocationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  static constexpr const char* kNames[] = {"TAVIX_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME",
                                           "TAVIX_DATA_DIR", "TAVIX_SETTINGS_FILE"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocationsTest, ConfigFolderPrecedence) {
  struct Case {
    const char* config;
    const char* xdg;
    const char* home;
    const char* expected;
  } const cases[] = {
      {"/etc/tavix", "/x", "/home/u", "/etc/tavix"},
      {"", "/x/", "/home/u", "/x/tavix"},                         // empty counts as unset
      {nullptr, "relative", "/home/u", "/home/u/.config/tavix"},  // XDG ignores relative folders
      {nullptr, nullptr, "/home/u/", "/home/u/.config/tavix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto put = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
    put("TAVIX_CONFIG_DIR", c.config);
    put("XDG_CONFIG_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(configDir(), c.expected);
    EXPECT_EQ(settingsFilePath(), std::string(c.expected) + "/TavixPlus.ini");
  }

  ::unsetenv("HOME");
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(configDir(), joinPath(pw->pw_dir, ".config/tavix"));
}

TEST_F(LocationsTest, SettingsFileOverride) {
  ::setenv("TAVIX_CONFIG_DIR", "/etc/tavix", 1);
  ::setenv("TAVIX_SETTINGS_FILE", "/tmp/other.ini", 1);
  EXPECT_EQ(settingsFilePath(), "/tmp/other.ini");
  EXPECT_EQ(configDir(), "/etc/tavix");    // the activity log stays in the configuration folder
  ::setenv("TAVIX_SETTINGS_FILE", "", 1);  // empty counts as unset
  EXPECT_EQ(settingsFilePath(), "/etc/tavix/TavixPlus.ini");
}

TEST_F(LocationsTest, DataFolder) {
  ::setenv("TAVIX_DATA_DIR", "/opt/data", 1);
  EXPECT_EQ(dataDir(), "/opt/data");
  ::unsetenv("TAVIX_DATA_DIR");
  // Not installed: the data folder of the installation or of the source tree.
  EXPECT_TRUE(fs::is_directory(dataDir())) << dataDir();
}

TEST_F(LocationsTest, MakeDirs) {
  const tavix::test::TempFolder folder("tavix-loc");
  const std::string& root = folder.path();
  const std::string deep = root + "/a//b/c/";
  mode_t old = ::umask(022);
  EXPECT_TRUE(makeDirs(deep));
  ::umask(old);
  EXPECT_TRUE(makeDirs(deep));  // already there
  struct stat st {};
  ASSERT_EQ(::stat((root + "/a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  std::ofstream(root + "/file") << "x";
  EXPECT_FALSE(makeDirs(root + "/file/sub"));
  EXPECT_FALSE(makeDirs(root + "/file"));
  EXPECT_FALSE(makeDirs(""));
}

TEST(JoinPath, ExactlyOneSlash) {
  struct Case {
    const char* dir;
    const char* name;
    const char* expected;
  } const cases[] = {
      {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"},  {"/a//", "/b", "/a/b"}, {"/", "b", "/b"},
      {"", "b", "b"},      {"a", "b/c", "a/b/c"}, {"/a", "", "/a"},       {"/", "", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinPath(c.dir, c.name), c.expected) << c.dir << c.name;
}

}  // namespace
}  // namespace platform
