#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/serial_port.h"

namespace platform {

namespace {

// The rates a termios driver can be given (its B-constants), slowest first.
constexpr std::array kBaudRates = {
    50,     75,     110,     134,     150,     200,     300,     600,     1200,    1800,
    2400,   4800,   9600,    19200,   38400,   57600,   115200,  230400,  460800,  500000,
    576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000,
};

constexpr std::string_view kParityLetters = "neoms";

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    fields.push_back(
        trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// A whole decimal number and nothing else.
bool parseWhole(std::string_view s, int* value) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return ec == std::errc() && end == s.data() + s.size();
}

std::optional<SerialSettings> fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return std::nullopt;
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

}  // namespace

std::optional<SerialSettings> SerialSettings::parse(std::string_view text, std::string* why) {
  std::vector<std::string_view> f = splitFields(text);
  if (f.size() != 4)
    return fail(
        why, "expected four fields \"baud,parity,data,stop\", found " + std::to_string(f.size()));

  SerialSettings s;
  if (!parseWhole(f[0], &s.baud) ||
      std::find(kBaudRates.begin(), kBaudRates.end(), s.baud) == kBaudRates.end())
    return fail(why, "baud rate " + quoted(f[0]) + " is not a supported rate");

  char parity = f[1].size() == 1
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(f[1][0])))
                    : '\0';
  if (parity == '\0' || kParityLetters.find(parity) == std::string_view::npos)
    return fail(why, "parity " + quoted(f[1]) + " is not one of n, e, o, m, s");
  s.parity = parity;

  if (!parseWhole(f[2], &s.dataBits) || s.dataBits < 5 || s.dataBits > 8)
    return fail(why, "data bits " + quoted(f[2]) + " must be 5, 6, 7 or 8");

  // One and a half stop bits only exist for 5 data bits on real UARTs; termios offers two.
  if (f[3] == "1")
    s.stopBits = 1;
  else if (f[3] == "1.5" || f[3] == "2")
    s.stopBits = 2;
  else
    return fail(why, "stop bits " + quoted(f[3]) + " must be 1, 1.5 or 2");
  return s;
}

std::string SerialSettings::text() const {
  return std::to_string(baud) + "," + parity + "," + std::to_string(dataBits) + "," +
         std::to_string(stopBits);
}

int64_t SerialSettings::characterTimeUs() const {
  int64_t bits = 1 + dataBits + (parity == 'n' ? 0 : 1) + stopBits;
  if (baud <= 0) return 0;
  return (bits * 1'000'000 + baud - 1) / baud;
}

}  // namespace platform
