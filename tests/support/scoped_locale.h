// Runs part of a test in another locale, as a user's desktop would start the program: the
// process locale (setlocale, which the C library's number conversions follow) and LC_ALL in the
// environment (where the user's own conventions are read from) are both switched, and both are
// restored when the object goes.
//
// A locale the machine lacks is a failure where the tests are meant to run in full (as root, as
// scripts/install-deps.sh generates the locales then, or under CI); elsewhere the test is skipped
// and says how to get it.
#pragma once

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace tavix::test {

// The comma-decimal locales the number tests run under.
inline constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "ru_RU.UTF-8"};

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    if (const char* env = ::getenv("LC_ALL")) savedEnv_ = env;
    savedLocale_ = ::setlocale(LC_ALL, nullptr);
    active_ = ::setlocale(LC_ALL, name) != nullptr;
    if (active_) ::setenv("LC_ALL", name, 1);
  }
  ~ScopedLocale() {
    ::setlocale(LC_ALL, savedLocale_.c_str());
    savedEnv_ ? ::setenv("LC_ALL", savedEnv_->c_str(), 1) : ::unsetenv("LC_ALL");
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool active() const { return active_; }

  // Whether a missing locale must fail the test rather than skip it.
  static bool required() { return ::geteuid() == 0 || ::getenv("CI") != nullptr; }
  static std::string missingText(const char* name) {
    return std::string("locale ") + name +
           " is not installed; scripts/install-deps.sh (as root) generates it";
  }

 private:
  std::string savedLocale_;
  std::optional<std::string> savedEnv_;
  bool active_ = false;
};

}  // namespace tavix::test

// Declares `guard` switching to locale `name`; a missing locale fails or skips the test (see
// above), so this goes in the test's own body.
#define TAVIX_SWITCH_LOCALE(guard, name)                            \
  ::tavix::test::ScopedLocale guard(name);                          \
  if (!guard.active()) {                                            \
    if (::tavix::test::ScopedLocale::required())                    \
      FAIL() << ::tavix::test::ScopedLocale::missingText(name);     \
    GTEST_SKIP() << ::tavix::test::ScopedLocale::missingText(name); \
  }
