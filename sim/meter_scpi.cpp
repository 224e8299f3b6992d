#include "sim/meter_scpi.h"

namespace sim {
namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The short form of a mnemonic: its leading upper-case letters and digits.
std::string shortFormOf(std::string_view longForm) {
  std::string out;
  for (char c : longForm) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      out += c;
    else
      break;
  }
  return out.empty() ? std::string(longForm) : out;
}

// Splits parameters at commas outside strings; strings lose their quotes.
bool parseParams(std::string_view text, std::vector<ScpiParam>& params) {
  text = trim(text);
  if (text.empty()) return true;
  size_t i = 0;
  while (true) {
    while (i < text.size() && isBlank(text[i])) ++i;
    ScpiParam param;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i++];
      param.isString = true;
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == quote) {
          if (i + 1 < text.size() && text[i + 1] == quote) {
            param.text += quote;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        param.text += text[i++];
      }
      if (!closed) return false;
      while (i < text.size() && isBlank(text[i])) ++i;
    } else {
      size_t start = i;
      while (i < text.size() && text[i] != ',') ++i;
      param.text = std::string(trim(text.substr(start, i - start)));
    }
    params.push_back(std::move(param));
    if (i >= text.size()) return true;
    if (text[i] != ',') return false;  // something after a string
    ++i;
  }
}

}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool keywordIs(const ScpiParam& param, std::string_view mnemonic) {
  if (param.isString) return false;
  return equalsNoCase(param.text, mnemonic) || equalsNoCase(param.text, shortFormOf(mnemonic));
}

std::vector<std::string> splitUnits(std::string_view line) {
  std::vector<std::string> units;
  std::string current;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      units.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  units.push_back(std::move(current));
  return units;
}

std::optional<ScpiUnit> parseUnit(std::string_view text, std::vector<std::string>& path) {
  text = trim(text);
  size_t end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  std::string_view header = text.substr(0, end);
  ScpiUnit unit;
  if (!parseParams(text.substr(end), unit.params)) return std::nullopt;
  if (!header.empty() && header.back() == '?') {
    unit.query = true;
    header.remove_suffix(1);
  }
  if (header.empty()) return std::nullopt;

  if (header.front() == '*') {
    unit.common = true;
    header.remove_prefix(1);
    if (header.empty()) return std::nullopt;
    unit.nodes.emplace_back(header);
    return unit;  // common commands leave the path where it was
  }

  const bool absolute = header.front() == ':';
  if (absolute) header.remove_prefix(1);
  std::vector<std::string> nodes = absolute ? std::vector<std::string>{} : path;
  size_t start = 0;
  while (true) {
    size_t colon = header.find(':', start);
    std::string_view node =
        header.substr(start, colon == std::string_view::npos ? colon : colon - start);
    if (node.empty()) return std::nullopt;
    nodes.emplace_back(node);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  unit.nodes = nodes;
  nodes.pop_back();
  path = std::move(nodes);
  return unit;
}

HeaderPattern::HeaderPattern(std::string_view pattern) {
  size_t i = 0;
  while (i < pattern.size()) {
    Node node;
    if (pattern[i] == ':') {
      ++i;
      continue;
    }
    if (pattern[i] == '[') {
      size_t close = pattern.find(']', i);
      std::string_view inner = pattern.substr(i + 1, close - i - 1);
      while (!inner.empty() && inner.front() == ':') inner.remove_prefix(1);
      while (!inner.empty() && inner.back() == ':') inner.remove_suffix(1);
      node.longForm = std::string(inner);
      node.optional = true;
      i = close + 1;
    } else {
      size_t stop = pattern.find_first_of(":[", i);
      if (stop == std::string_view::npos) stop = pattern.size();
      node.longForm = std::string(pattern.substr(i, stop - i));
      i = stop;
    }
    node.shortForm = shortFormOf(node.longForm);
    nodes_.push_back(std::move(node));
  }
}

bool HeaderPattern::matches(const std::vector<std::string>& nodes) const {
  return matchFrom(0, nodes, 0);
}

bool HeaderPattern::matchFrom(size_t p, const std::vector<std::string>& nodes, size_t n) const {
  if (p == nodes_.size()) return n == nodes.size();
  const Node& node = nodes_[p];
  if (n < nodes.size() &&
      (equalsNoCase(nodes[n], node.longForm) || equalsNoCase(nodes[n], node.shortForm)) &&
      matchFrom(p + 1, nodes, n + 1))
    return true;
  return node.optional && matchFrom(p + 1, nodes, n);
}

}  // namespace sim
