#include "panel/model/unit_conversion.h"

#include <cmath>

#include "panel/model/function_table.h"

namespace panel {
namespace {

struct Prefix {
  const char* text;
  double factor;
};
constexpr Prefix kPrefixes[] = {{"G", 1e9},  {"M", 1e6},  {"k", 1000}, {"m", 0.001},
                                {"µ", 1e-6}, {"u", 1e-6}, {"n", 1e-9}};

// The byte length of the UTF-8 character that starts `text`.
size_t firstCharLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t n = lead < 0x80           ? 1
             : (lead >> 5) == 0x6  ? 2
             : (lead >> 4) == 0xE  ? 3
             : (lead >> 3) == 0x1E ? 4
                                   : 1;
  return n <= text.size() ? n : text.size();
}

size_t charCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += firstCharLength(text.substr(i))) ++count;
  return count;
}

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

DisplayClass displayClassOf(uint8_t function) {
  return functionFacts(function).display;
}

std::optional<double> sensibleFactor(uint8_t function, double value, double presentDisplayScale) {
  if (!std::isfinite(value)) return std::nullopt;
  const double m = std::fabs(value);
  switch (displayClassOf(function)) {
    case DisplayClass::A:
      return m >= 1e9 ? 1e9 : m >= 1e6 ? 1e6 : m >= 1000 ? 1000 : 1;
    case DisplayClass::B:
      return m >= 1e6 ? 1e6 : m >= 1000 ? 1000 : m >= 1 ? 1 : 0.001;
    case DisplayClass::C:
      if (m >= 1) return 1;
      if (m >= 0.001) return 0.001;
      if (m >= 1e-6) return 1e-6;
      if (m >= 1e-9) return 1e-9;
      if (m == 0) return presentDisplayScale;
      return std::nullopt;
    case DisplayClass::D:
      return 1;
    case DisplayClass::E:
      if (m >= 1e6) return 1e6;
      if (m >= 1000) return 1000;
      if (m >= 1) return 1;
      if (m >= 0.001) return 0.001;
      if (m >= 1e-6) return 1e-6;
      return presentDisplayScale;
  }
  return std::nullopt;
}

std::string prefixFor(double factor) {
  for (const Prefix& p : kPrefixes)
    if (p.factor == factor) return p.text;
  return {};
}

UnitsText readUnits(uint8_t function, std::string_view units) {
  const std::string_view text = trimmed(units);
  if (functionFacts(function).has(kFlagUnitsIgnored)) return {1, std::string(text)};
  if (text.empty() || charCount(text) < 2) return {1, std::string(text)};
  const size_t lead = firstCharLength(text);
  const std::string_view first = text.substr(0, lead);
  for (const Prefix& p : kPrefixes)
    if (first == p.text) return {p.factor, std::string(text.substr(lead))};
  return {1, std::string(text)};
}

}  // namespace panel
