#include "driver/settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/profile.h"

namespace driver {

namespace {

// The password a unit ships with, unless the settings file names another.
constexpr const char* kShippedPassword = "brev";

// Text keys are read as the classic calls read them into a 256-byte buffer.
constexpr size_t kMaxTextLength = 255;

constexpr const char* kUnit = "Unit";
constexpr const char* kCalibration = "Calibration";
constexpr const char* kComms = "Comms";
constexpr const char* kDefaultTerminals = "Default Terminals";
constexpr const char* kCapFactorsSection = "Capacitor Cal Factors";
constexpr const char* kIndFactorsSection = "Inductor Cal Factors";
constexpr const char* kCjc = "CJC";
constexpr const char* kCalDates = "Cal Dates";

// A cut at the byte limit may split a UTF-8 sequence; the broken tail is dropped.
std::string dropBrokenTail(std::string text) {
  size_t start = text.size();
  size_t back = 0;
  while (start > 0 && back < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  if (start == 0) return text;
  const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  size_t need = 0;
  if ((lead & 0xE0) == 0xC0) need = 1;
  if ((lead & 0xF0) == 0xE0) need = 2;
  if ((lead & 0xF8) == 0xF0) need = 3;
  if (lead >= 0xC0 && back < need) text.resize(start - 1);
  return text;
}

std::string readText(const platform::Profile& file, const char* section, const std::string& key,
                     const std::string& def) {
  return dropBrokenTail(file.getString(section, key, def, kMaxTextLength));
}

bool fitsInt16(long v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// A number to a whole number as automation rounds it: to nearest, halves to even.
long roundHalfEven(double v) {
  if (!(std::fabs(v) < 1e15)) return 0;
  return std::lrint(std::nearbyint(v));
}

std::string numbered(const char* prefix, int n) {
  return prefix + std::to_string(n);
}

void applyDefaultTerminals(const platform::Profile& file, FunctionModel& model) {
  for (uint8_t f = 0; f < kFunctionCount; ++f) {
    long v = file.getInt(kDefaultTerminals, numbered("Function", f), 256);
    if (v < 0 || v > 255) continue;
    // A terminal the function cannot use is refused here, and the default stays.
    model.FunctionSetDefaultTerminal(f, static_cast<uint8_t>(v));
  }
}

}  // namespace

DriverSettings::DriverSettings() : defaultPassword(kShippedPassword), password(kShippedPassword) {
  for (uint8_t f = 0; f < kFunctionCount; ++f) defaultTerminals[f] = BuiltInDefaultTerminal(f);
}

void LoadSettings(const std::string& path, DriverSettings& s, FunctionModel& model) {
  // One snapshot of the file answers every key, so a file changed meanwhile is read whole.
  const platform::Profile file = platform::Profile::load(path);

  long locale = file.getInt(kUnit, "Locale", 0);
  if (locale == 0 || locale == 1) s.locale = static_cast<uint8_t>(locale);

  s.testMode = file.getInt(kUnit, "Test", 0) != 0;
  s.pelor = file.getInt(kUnit, "Pelor", 0) != 0;
  s.has300V = file.getInt(kUnit, "300V", 0) != 0;

  long debug = file.getInt(kUnit, "Debug", 0);
  if (debug >= 0 && debug <= 255) s.debugMask = static_cast<uint8_t>(debug);

  s.switch12V5V = file.getInt(kUnit, "Switch12V5V", 1) != 0;

  // An empty default would make a reset unlock calibration mode with an empty password.
  std::string fallback = lowerCaseText(readText(file, kCalibration, "DefaultPassword", ""));
  s.defaultPassword = fallback.empty() ? std::string(kShippedPassword) : fallback;
  s.password = lowerCaseText(readText(file, kCalibration, "Password", s.defaultPassword));

  long port = file.getInt(kComms, "Port", s.commPort);
  if (fitsInt16(port)) s.commPort = static_cast<int16_t>(port);
  // An empty settings text can never open a port; the one in use stays.
  std::string comm = readText(file, kComms, "Settings", s.commSettings);
  if (!comm.empty()) s.commSettings = comm;
  long dmm = file.getInt(kComms, "DMM Port", s.dmmPort);
  if (fitsInt16(dmm)) s.dmmPort = static_cast<int16_t>(dmm);

  applyDefaultTerminals(file, model);
  s.defaultTerminals = model.defaultTerminals();

  for (int n = 0; n < DriverSettings::kCapFactors; ++n) {
    s.capFactors[n] = TextToNumber(readText(file, kCapFactorsSection, numbered("Cap", n), "0"));
  }
  for (int n = 0; n < DriverSettings::kIndFactors; ++n) {
    s.indFactors[n] = TextToNumber(readText(file, kIndFactorsSection, numbered("Ind", n), "0"));
  }

  s.cjcOn = roundHalfEven(TextToNumber(readText(file, kCjc, "CJC ON", "0"))) != 0;
  s.cjcOffset = TextToNumber(readText(file, kCjc, "Offset", "0"));
}

void LoadSettings(const std::string& path, DriverSettings& s) {
  FunctionModel model;
  for (uint8_t f = 0; f < kFunctionCount; ++f) {
    model.FunctionSetDefaultTerminal(f, s.defaultTerminals[f]);
  }
  LoadSettings(path, s, model);
}

platform::Error SaveSettings(const std::string& path, const DriverSettings& s) {
  std::vector<platform::ProfileEntry> keys = {
      {kComms, "Port", std::to_string(s.commPort)},    {kComms, "Settings", s.commSettings},
      {kComms, "DMM Port", std::to_string(s.dmmPort)}, {kUnit, "Locale", std::to_string(s.locale)},
      {kCalibration, "Password", s.password},
  };
  for (uint8_t f = 0; f < kFunctionCount; ++f) {
    keys.push_back(
        {kDefaultTerminals, numbered("Function", f), std::to_string(s.defaultTerminals[f])});
  }
  return platform::writeProfileStrings(path, keys);
}

platform::Error SaveSettings(const std::string& path, DriverSettings& s,
                             const FunctionModel& model) {
  s.defaultTerminals = model.defaultTerminals();
  return SaveSettings(path, s);
}

double TextToNumber(const std::string& text) {
  std::string t = text;
  for (char& c : t) {
    if (c == ',') c = '.';
  }
  size_t pos = t.find_first_not_of(" \t");
  if (pos == std::string::npos) return 0;
  bool negative = false;
  if (t[pos] == '+' || t[pos] == '-') {
    negative = t[pos] == '-';
    ++pos;
  }
  // Only digits or a point may start the number; from_chars would also take "inf" and "nan".
  if (pos >= t.size() || !((t[pos] >= '0' && t[pos] <= '9') || t[pos] == '.')) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(t.data() + pos, t.data() + t.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

std::string lowerCaseText(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + ('a' - 'A'));
      continue;
    }
    if (c != 0xD0 || i + 1 >= out.size()) continue;
    // Cyrillic capitals U+0400..U+042F are D0 80..D0 AF in UTF-8.
    unsigned char next = static_cast<unsigned char>(out[i + 1]);
    if (next >= 0x80 && next <= 0x8F) {  // U+0400..U+040F -> U+0450..U+045F
      out[i] = static_cast<char>(0xD1);
      out[i + 1] = static_cast<char>(next + 0x10);
    } else if (next >= 0x90 && next <= 0x9F) {  // U+0410..U+041F -> U+0430..U+043F
      out[i + 1] = static_cast<char>(next + 0x20);
    } else if (next >= 0xA0 && next <= 0xAF) {  // U+0420..U+042F -> U+0440..U+044F
      out[i] = static_cast<char>(0xD1);
      out[i + 1] = static_cast<char>(next - 0x20);
    }
    ++i;
  }
  return out;
}

std::string calDateKey(uint8_t funcCode, uint8_t rangeCode) {
  char key[16];
  std::snprintf(key, sizeof key, "F%02uR%02u", static_cast<unsigned>(funcCode),
                static_cast<unsigned>(rangeCode));
  return key;
}

platform::Error WriteCalDate(const std::string& path, uint8_t funcCode, uint8_t rangeCode,
                             automation::Date date) {
  return platform::writeProfileString(path, kCalDates, calDateKey(funcCode, rangeCode),
                                      automation::formatDate(date));
}

automation::Date ReadCalDate(const std::string& path, uint8_t funcCode, uint8_t rangeCode) {
  std::string text =
      platform::getProfileString(path, kCalDates, calDateKey(funcCode, rangeCode), "", 255);
  if (text.empty()) return automation::Date{};
  return automation::parseDate(text).value_or(automation::Date{});
}

}  // namespace driver
