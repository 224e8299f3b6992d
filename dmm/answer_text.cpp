/*
 * Implements the text helpers with character tests of their own rather than locale-aware library
 * classification. The number parse scans the span itself and hands only the unsigned mantissa and
 * exponent to from_chars. The SCPI quoting doubles embedded quotes one way and undoes the doubling
 * the other way.
 */
#include "dmm/answer_text.h"

#include <charconv>
#include <cmath>

#include "automation/variant.h"

namespace dmm {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string meterNumber(double value) {
  if (!std::isfinite(value)) return {};
  return automation::formatGeneral(value);
}

std::optional<double> leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign is consumed here and applied at the end, because from_chars only sees the span from
  // the mantissa on and would reject a leading '+'.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t mantissa = i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // The digits counted on both sides of the point decide this, so ".5" and "5." are numbers but
  // "." or a lone "-" give nothing.
  if (digits == 0) return std::nullopt;
  size_t end = i;
  // An exponent counts only when digits follow it ("1E" is the number 1 and a stray letter).
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      end = j;
    }
  }
  // For " -1.5E3V" the span is "1.5E3", which gives 1500 and is returned as -1500; for "2e+" the
  // span stops before 'e' and gives 2.
  double value = 0;
  auto [ptr, ec] =
      std::from_chars(text.data() + mantissa, text.data() + end, value, std::chars_format::general);
  // A value beyond the range of a double makes from_chars report an error, so the answer is
  // nothing rather than a clipped number.
  if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string quotedString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // For ab"c the result is "ab""c" with the outer quotes added.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string unquotedString(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
  std::string out;
  std::string_view inner = text.substr(1, text.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // The second quote of a doubled pair is skipped, so "a""b" gives a"b; a single inner quote is
    // kept as it is.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return out;
}

bool hasControlCharacter(std::string_view text) {
  // Reading bytes as unsigned keeps values of 0x80 and above out of the c < 0x20 test.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace dmm
