// A settings text parsed once for reading: section and key look-ups without regard to case in
// logarithmic time, answered from the text itself. Only the first section of a name counts,
// and within it the first key of a name, as with the classic private-profile calls; lines
// before the first section belong to none.
//
// Kept small: the text once, 16 bytes per key line and per section header, and 4 bytes per
// key and section for the look-up order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace platform {

class ProfileIndex {
 public:
  ProfileIndex() = default;
  static ProfileIndex parse(std::string text);

  // The value as written after trimming and unquoting (NULs included); nothing when the
  // section or key is missing.
  std::optional<std::string_view> find(std::string_view section, std::string_view key) const;
  bool hasSection(std::string_view section) const;
  // Keys and values of a section in file order.
  std::vector<std::pair<std::string_view, std::string_view>> section(
      std::string_view section) const;

 private:
  struct Span {
    uint32_t pos = 0;
    uint32_t len = 0;
  };
  struct Entry {
    Span key;
    Span value;
  };
  struct Section {
    Span name;
    uint32_t first = 0;  // its entries, and their look-up order, at [first, first + count)
    uint32_t count = 0;
  };

  std::string_view view(Span s) const { return std::string_view(text_).substr(s.pos, s.len); }
  const Section* findSection(std::string_view name) const;

  std::string text_;
  std::vector<Entry> entries_;          // grouped by section, in file order
  std::vector<uint32_t> keyOrder_;      // per section: entry indices ordered by key, then position
  std::vector<Section> sections_;       // in file order
  std::vector<uint32_t> sectionOrder_;  // section indices ordered by name, then position
};

// Reads and parses the file at `path` when it holds at most maxBytes; `out` is left empty on
// failure (ENOENT for a missing file, EFBIG for a larger one).
Error loadProfileIndex(const std::string& path, size_t maxBytes, ProfileIndex& out);

// Settings files are a few kilobytes; the classic calls refuse anything above this.
inline constexpr size_t kMaxSettingsFileBytes = 1024 * 1024;

// The index of the settings file at `path`, read and parsed only when the file is not the one
// read last time (another inode, size or modification time) or was changed in the last two
// seconds (its times cannot yet tell a further change apart). Null with `err` filled when the
// file is missing, unreadable or too large.
std::shared_ptr<const ProfileIndex> readProfileIndex(const std::string& path, Error* err = nullptr);
// Drops what readProfileIndex keeps, after a write of our own.
void forgetProfileIndexes();
// How many times readProfileIndex has read and parsed a file since the process started.
uint64_t profileIndexParseCount();

}  // namespace platform
