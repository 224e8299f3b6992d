/*
 * Formats numbers for the meter's answers with charconv, so the text never depends on locale, and
 * parses numeric parameters back. Readings get 8 decimals and settings 6, in scientific form with
 * a capital E and an explicit sign.
 */
#include "sim/meter_format.h"

#include <charconv>
#include <cmath>

namespace sim {
namespace {

std::string scientific(double value, int decimals) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, decimals);
  std::string text(buf, res.ptr);
  // to_chars writes "1.5e+00"; the meter writes "+1.5E+00".
  for (char& c : text)
    if (c == 'e') c = 'E';
  // Negative numbers already start with '-'; every other value gets '+'. For example, 1.5 read
  // with 8 decimals becomes +1.50000000E+00.
  if (text.front() != '-') text.insert(text.begin(), '+');
  return text;
}

}  // namespace

std::string meterReading(double value) {
  return scientific(value, 8);
}
std::string meterSetting(double value) {
  return scientific(value, 6);
}

std::string meterInteger(long value) {
  return (value < 0 ? "" : "+") + std::to_string(value);
}

std::optional<double> parseMeterNumber(std::string_view text) {
  // from_chars takes no leading '+', so it is stripped first; a lone "+" then counts as empty and
  // is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Refuses trailing text such as "1.5V", values out of double range, and inf or nan.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace sim
