// Settings files in the classic INI form: "[Section]" lines and "Key=Value" lines, names without
// regard to case, comments (';') and foreign lines kept as they are. Reads follow the classic
// private-profile rules: a missing file, section or key gives the default; a whole number is
// read from its leading digits; texts are trimmed and a pair of enclosing quotes removed. A write
// never leaves a half-written file: the new text goes to a temporary file that replaces the old.
// A file keeps its line ending (CR LF when its first line has one) and, through a link, stays a
// link. Files above kMaxSettingsFileBytes are not settings files: reads give the default and
// writes are refused with EFBIG, leaving the file as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace platform {

// A file read once and answered from memory; save() writes it back whole.
class Profile {
 public:
  Profile() = default;
  // Reads `path`; a missing or unreadable file gives an empty profile.
  static Profile load(const std::string& path);
  static Profile parse(std::string_view text);

  // Value text, at most maxLen characters; `def` when the section or key is missing.
  std::string getString(std::string_view section, std::string_view key, std::string_view def,
                        size_t maxLen = 4095) const;
  // Leading digits (an optional sign first) of the value; `def` when the key is missing;
  // 0 for a value that does not start with a number.
  long getInt(std::string_view section, std::string_view key, long def) const;
  bool hasSection(std::string_view section) const;
  bool hasKey(std::string_view section, std::string_view key) const;
  // Keys of a section in file order.
  std::vector<std::pair<std::string, std::string>> section(std::string_view section) const;

  // Sets a key, creating the section at the end when it is new.
  void setString(std::string_view section, std::string_view key, std::string_view value);
  void removeKey(std::string_view section, std::string_view key);
  void removeSection(std::string_view section);
  // Replaces the whole content of a section with "key=value" lines.
  void setSection(std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& entries);

  // The lines, each ended by LF.
  std::string text() const;
  // The lines as save() writes them, each ended as the lines of the file read were.
  std::string fileText() const;
  Error save(const std::string& path) const;

 private:
  // Only the line itself is kept (its name and value are read from it when asked): a file of
  // a million short lines must not take many times its size.
  struct Line {
    enum class Kind : uint8_t { Other, Section, Key };
    Kind kind = Kind::Other;  // a header "[]" has an empty name, so the kind tells headers apart
    std::string raw;          // the line as read or written
    std::string_view name() const;   // of a section header or key line
    std::string_view value() const;  // of a key line
  };
  static Line makeLine(std::string raw);
  long findSection(std::string_view section) const;  // index of the header line or -1
  long findKey(std::string_view section, std::string_view key) const;
  long sectionEnd(long header) const;  // index after the last line of the section

  std::vector<Line> lines_;
  bool crLf_ = false;
};

// The classic calls. Reads share one parse of the file until it changes on disk or is written.
std::string getProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view def, size_t maxLen = 4095);
long getProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   long def);
// Writes one key, creating file and section as needed.
Error writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view value);
Error writeProfileSection(const std::string& path, std::string_view section,
                          const std::vector<std::pair<std::string, std::string>>& entries);

// One key of a batch write.
struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};
// Writes several keys, in the given order, in one replacement of the file: a reader sees all of
// them or none. Names that cannot be stored refuse the whole batch.
Error writeProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries);

}  // namespace platform
