// The settings file: any text as the file, then one key written and the file read again. A
// write either fails and leaves the file exactly as it was, or keeps every line it did not
// change (line ends aside) and the key reads back as its value.
//
//   input   first line  "Section|Key|Value" (the names may be anything, even unstorable)
//           the rest    the file as it stands before the write
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "platform/profile.h"

namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

std::string_view trimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A "Key = value" line of this key, in any spelling and spacing.
bool isLineOfKey(std::string_view line, std::string_view key) {
  std::string_view t = trimBlanks(line);
  size_t eq = t.find('=');
  if (t.empty() || t.front() == '[' || t.front() == ';' || t.front() == '#' ||
      eq == std::string_view::npos)
    return false;
  std::string_view name = trimBlanks(t.substr(0, eq));
  return name.size() == key.size() && startsWithNoCase(name, key);
}

// Lines without their ends: a carriage return before the line feed is the line's end, not its
// content, whether the file keeps it or not.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
  }
  return out;
}

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A value that reads back as itself: printable, no quotes, no blanks at either end.
std::string plainValue(std::string_view v) {
  std::string out;
  for (char c : v)
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\'' && out.size() < 200) out += c;
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

[[noreturn]] void fail(const char* what, const std::string& before, const std::string& after) {
  std::fprintf(stderr, "%s\n--- before (%zu bytes)\n%s\n--- after (%zu bytes)\n%s\n", what,
               before.size(), before.c_str(), after.size(), after.c_str());
  std::abort();
}

const std::string& path() {
  static const std::string p = [] {
    std::string dir = fuzz::scratchDir();
    return dir + "/tavix-fuzz-profile-" + std::to_string(::getpid()) + ".ini";
  }();
  return p;
}

struct RemoveAtExit {
  ~RemoveAtExit() { std::remove(path().c_str()); }
} removeAtExit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nl = input.find('\n');
  if (nl == std::string_view::npos) return 0;
  std::string_view spec = input.substr(0, nl);
  const std::string before(input.substr(nl + 1));
  size_t bar1 = spec.find('|');
  size_t bar2 = bar1 == std::string_view::npos ? bar1 : spec.find('|', bar1 + 1);
  if (bar2 == std::string_view::npos) return 0;
  const std::string section(spec.substr(0, bar1));
  const std::string key(spec.substr(bar1 + 1, bar2 - bar1 - 1));
  const std::string value = plainValue(spec.substr(bar2 + 1));

  {
    std::ofstream f(path(), std::ios::binary | std::ios::trunc);
    f << before;
  }
  // What the file said before, through the same reader.
  (void)platform::getProfileString(path(), section, key, "");

  const platform::Error e = platform::writeProfileString(path(), section, key, value);
  const std::string after = readAll(path());
  if (e) {
    if (after != before) fail("a refused write changed the file", before, after);
    return 0;
  }

  // Every line of the old file is still there, in order; the new file adds at most the
  // section header and the key line, and drops at most the key line it replaced.
  const std::vector<std::string> oldLines = linesOf(before), newLines = linesOf(after);
  const std::string header = "[" + section + "]", keyLine = key + "=";
  size_t i = 0, j = 0;
  int added = 0, replaced = 0;
  while (i < oldLines.size() || j < newLines.size()) {
    if (i < oldLines.size() && j < newLines.size() && oldLines[i] == newLines[j]) {
      ++i, ++j;
      continue;
    }
    const bool ours =
        j < newLines.size() && (newLines[j] == header || startsWithNoCase(newLines[j], keyLine));
    if (!ours || ++added > 2) fail("a line of the file was lost or changed", before, after);
    if (startsWithNoCase(newLines[j], keyLine) && i < oldLines.size() &&
        isLineOfKey(oldLines[i], key) && replaced == 0) {
      // The key's old line, in whatever spelling and spacing it had.
      ++replaced;
      ++i;
    }
    ++j;
  }

  // Every other key still reads as it did.
  const platform::Profile old = platform::Profile::parse(before);
  const platform::Profile reread = platform::Profile::load(path());
  for (const std::string& line : oldLines) {
    std::string_view t = trimBlanks(line);
    if (t.empty() || t.front() != '[' || t.find(']') == std::string_view::npos) continue;
    const std::string name(trimBlanks(t.substr(1, t.rfind(']') - 1)));
    const bool sameSection = name.size() == section.size() && startsWithNoCase(name, section);
    for (const auto& [k, v] : old.section(name)) {
      if (sameSection && k.size() == key.size() && startsWithNoCase(k, key)) continue;
      if (reread.getString(name, k, "\x01") != old.getString(name, k, "\x01"))
        fail(("key " + k + " of [" + name + "] changed").c_str(), before, after);
    }
  }
  const std::string got = reread.getString(section, key, "\x01(missing)");
  if (got != value) fail(("the key reads back as '" + got + "'").c_str(), before, after);
  if (platform::getProfileString(path(), section, key, "\x01") != value)
    fail("the classic read disagrees", before, after);
  return 0;
}
