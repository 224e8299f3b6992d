/*
 * Parses a settings text once into compact offset tables and keeps a few parsed files in one
 * process-wide cache. ProfileIndex::parse files each key line under the section header before it,
 * then builds per-section key orders and a section order, stably sorted by name without regard to
 * case, which findSection and find search by binary search. readProfileIndex hands out shared
 * indexes under one mutex and reuses a kept one while the file's identity is unchanged;
 * forgetProfileIndexes clears them after a write of our own.
 */
#include "platform/profile_index.h"

#include <time.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <numeric>

#include "platform/profile_syntax.h"
#include "platform/text_file.h"

namespace platform {

namespace syntax = profile_syntax;

ProfileIndex ProfileIndex::parse(std::string text) {
  ProfileIndex index;
  // Positions are 32 bits wide; no file this system reads comes near that.
  if (text.size() > std::numeric_limits<uint32_t>::max()) text.resize(0);
  // The text is moved in before any span is taken, and spans hold offsets rather than views,
  // because a moved or returned string may change its buffer address (short strings live inside
  // the object).
  index.text_ = std::move(text);
  const char* base = index.text_.data();
  auto span = [base](std::string_view part) {
    return Span{static_cast<uint32_t>(part.data() - base), static_cast<uint32_t>(part.size())};
  };

  std::string_view rest(index.text_);
  // Decided once from the first line; in CR LF mode takeLine drops a closing '\r' from every line.
  const bool crLf = syntax::usesCrLf(rest);
  while (!rest.empty()) {
    syntax::ParsedLine line = syntax::parseLine(syntax::takeLine(rest, crLf));
    if (line.kind == syntax::LineKind::Section) {
      // A section's entries start at the current end of entries_, so each section's entries stay
      // contiguous.
      index.sections_.push_back(
          Section{span(line.name), static_cast<uint32_t>(index.entries_.size()), 0});
    } else if (line.kind == syntax::LineKind::Key && !index.sections_.empty()) {
      // Key lines before the first header are dropped here, since sections_ is still empty.
      index.entries_.push_back(Entry{span(line.name), span(line.value)});
      ++index.sections_.back().count;
    }
  }

  // Stable orders: among equal names the first in the file comes first, and that one counts.
  index.keyOrder_.resize(index.entries_.size());
  // Because entries are grouped by section, each section's slice of this identity order holds
  // exactly its own entry indices. Example: keys "b", "A", "a" at entries 4, 5, 6 sort to 5, 6, 4,
  // so "a" finds entry 5.
  std::iota(index.keyOrder_.begin(), index.keyOrder_.end(), 0u);
  for (const Section& s : index.sections_) {
    auto begin = index.keyOrder_.begin() + s.first;
    std::stable_sort(begin, begin + s.count, [&index](uint32_t a, uint32_t b) {
      return syntax::compareNames(index.view(index.entries_[a].key),
                                  index.view(index.entries_[b].key)) < 0;
    });
  }
  index.sectionOrder_.resize(index.sections_.size());
  std::iota(index.sectionOrder_.begin(), index.sectionOrder_.end(), 0u);
  std::stable_sort(index.sectionOrder_.begin(), index.sectionOrder_.end(),
                   [&index](uint32_t a, uint32_t b) {
                     return syntax::compareNames(index.view(index.sections_[a].name),
                                                 index.view(index.sections_[b].name)) < 0;
                   });
  return index;
}

const ProfileIndex::Section* ProfileIndex::findSection(std::string_view name) const {
  // With the stable order, this is the earliest matching section in the file; sameName rejects a
  // neighbour that merely follows the name.
  auto it = std::lower_bound(sectionOrder_.begin(), sectionOrder_.end(), name,
                             [this](uint32_t s, std::string_view n) {
                               return syntax::compareNames(view(sections_[s].name), n) < 0;
                             });
  if (it == sectionOrder_.end() || !syntax::sameName(view(sections_[*it].name), name))
    return nullptr;
  return &sections_[*it];
}

std::optional<std::string_view> ProfileIndex::find(std::string_view section,
                                                   std::string_view key) const {
  const Section* s = findSection(section);
  if (!s) return std::nullopt;
  auto begin = keyOrder_.begin() + s->first;
  auto end = begin + s->count;
  auto it = std::lower_bound(begin, end, key, [this](uint32_t e, std::string_view k) {
    return syntax::compareNames(view(entries_[e].key), k) < 0;
  });
  if (it == end || !syntax::sameName(view(entries_[*it].key), key)) return std::nullopt;
  return view(entries_[*it].value);
}

bool ProfileIndex::hasSection(std::string_view section) const {
  return findSection(section) != nullptr;
}

std::vector<std::pair<std::string_view, std::string_view>> ProfileIndex::section(
    std::string_view section) const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  const Section* s = findSection(section);
  if (!s) return out;
  out.reserve(s->count);
  // Reads entries_ directly, so pairs come in file order, duplicate keys included.
  for (uint32_t i = s->first; i < s->first + s->count; ++i)
    out.emplace_back(view(entries_[i].key), view(entries_[i].value));
  return out;
}

Error loadProfileIndex(const std::string& path, size_t maxBytes, ProfileIndex& out) {
  // Cleared first, so a failed read never leaves an earlier index in out.
  out = ProfileIndex{};
  std::string text;
  if (Error e = readTextFile(path, maxBytes, text)) return e;
  out = ProfileIndex::parse(std::move(text));
  return Error::none();
}

namespace {

// A host reads one settings file, sometimes two; a few are kept.
constexpr size_t kKeptIndexes = 4;

// File times tick coarsely (a few milliseconds, whole seconds on some file systems): a file
// written again within the tick of the version read keeps its identity. A version younger
// than this is parsed for the read that found it but not kept.
constexpr int64_t kSettledNs = 2'000'000'000;

bool settled(const FileIdentity& id) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  // Example: a file modified 0.5 s ago is not settled, so its index is returned but not kept, and
  // the next read parses it again.
  return nowNs - id.modifiedNs >= kSettledNs;
}

struct KeptIndex {
  std::string path;
  FileIdentity identity;
  std::shared_ptr<const ProfileIndex> index;
};

struct IndexCache {
  std::mutex mutex;
  std::vector<KeptIndex> kept;  // most recently read last
  uint64_t parses = 0;
};

IndexCache& cache() {
  static IndexCache* c = new IndexCache;  // never destroyed: readers may run during exit
  return *c;
}

}  // namespace

std::shared_ptr<const ProfileIndex> readProfileIndex(const std::string& path, Error* err) {
  IndexCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = std::find_if(c.kept.begin(), c.kept.end(),
                         [&path](const KeptIndex& k) { return k.path == path; });
  FileIdentity now;
  // If the file can no longer be identified, its entry is dropped and the read below reports why.
  if (it != c.kept.end() && currentFileIdentity(path, now) && now == it->identity) {
    if (err) *err = Error::none();
    return it->index;
  }
  if (it != c.kept.end()) c.kept.erase(it);

  std::string text;
  KeptIndex fresh{path, {}, nullptr};
  Error e = readTextFile(path, kMaxSettingsFileBytes, text, &fresh.identity);
  if (err) *err = e;
  if (e) return nullptr;
  fresh.index = std::make_shared<const ProfileIndex>(ProfileIndex::parse(std::move(text)));
  ++c.parses;
  if (!settled(fresh.identity)) return fresh.index;
  // The entry kept earliest goes first; a hit does not move its entry, so this follows the order
  // of keeping, not of use.
  if (c.kept.size() >= kKeptIndexes) c.kept.erase(c.kept.begin());
  c.kept.push_back(fresh);
  return fresh.index;
}

void forgetProfileIndexes() {
  IndexCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.kept.clear();
}

uint64_t profileIndexParseCount() {
  IndexCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.parses;
}

}  // namespace platform
