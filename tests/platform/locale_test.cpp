#include "platform/locale.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("LC_ALL")) saved_ = v;
  }
  void TearDown() override {
    saved_ ? ::setenv("LC_ALL", saved_->c_str(), 1) : ::unsetenv("LC_ALL");
  }
  static bool installed(const char* name) {
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return false;
    ::freelocale(loc);
    return true;
  }
  std::optional<std::string> saved_;
};

TEST_F(LocaleTest, CLocaleAndUnknownLocaleGivePoint) {
  const std::string before = ::setlocale(LC_NUMERIC, nullptr);
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(userDecimalSeparator(), ".");
  ::setenv("LC_ALL", "xx_NOWHERE.bogus", 1);
  EXPECT_EQ(userDecimalSeparator(), ".");
  EXPECT_EQ(::setlocale(LC_NUMERIC, nullptr), before);  // the process locale is left alone
}

TEST_F(LocaleTest, CommaLocale) {
  for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "de_DE", "ru_RU"}) {
    if (!installed(name)) continue;
    const std::string before = ::setlocale(LC_NUMERIC, nullptr);
    ::setenv("LC_ALL", name, 1);
    EXPECT_EQ(userDecimalSeparator(), ",") << name;
    EXPECT_EQ(::setlocale(LC_NUMERIC, nullptr), before);
    return;
  }
  GTEST_SKIP() << "no German or Russian locale installed";
}

}  // namespace
}  // namespace platform
