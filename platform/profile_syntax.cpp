/*
 * Splits settings text into lines, classifies each as a section header, a key line or other text,
 * and compares names without regard to ASCII case; the index and the editable profile both read
 * lines through these functions, so they agree on what a line means.
 */
#include "platform/profile_syntax.h"

namespace platform::profile_syntax {

bool isBlank(char c) {
  // Line breaks are not blanks, so trim never removes a '\r' left on a line.
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compareNames(a, b) == 0;
}

// Only ASCII letters fold; other bytes compare unsigned, and a prefix sorts first, so "Key"
// precedes "key1".
int compareNames(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

}  // namespace

ParsedLine parseLine(std::string_view raw) {
  ParsedLine p;
  std::string_view t = trim(raw);
  if (t.empty() || t.front() == ';' || t.front() == '#') return p;
  if (t.front() == '[') {
    // The name runs to the last ']' of the line; a '[' line without one is kept as it is.
    size_t close = t.rfind(']');
    if (close == std::string_view::npos) return p;
    p.kind = LineKind::Section;
    // Text after the last ']' is ignored: "[Main] ; note" names Main, "[a]b]" names "a]b".
    p.name = trim(t.substr(1, close - 1));
    return p;
  }
  // The first '=' splits the line, so a value may itself hold '='.
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  std::string_view key = trim(t.substr(0, eq));
  if (key.empty()) return p;
  p.kind = LineKind::Key;
  p.name = key;
  p.value = unquote(trim(t.substr(eq + 1)));
  return p;
}

bool usesCrLf(std::string_view text) {
  std::string_view first = text.substr(0, text.find('\n'));
  return !first.empty() && first.back() == '\r';
}

std::string_view takeLine(std::string_view& text, bool crLf) {
  size_t nl = text.find('\n');
  std::string_view raw = text.substr(0, nl);
  // A last line without '\n' is still taken, and a final '\n' leaves text empty rather than adding
  // a blank line.
  text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  if (crLf && nl != std::string_view::npos && !raw.empty() && raw.back() == '\r')
    raw.remove_suffix(1);
  return raw;
}

}  // namespace platform::profile_syntax
