#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/profile_index.h"
#include "platform/profile_syntax.h"
#include "platform/text_file.h"

namespace platform {

namespace {

using profile_syntax::isBlank;
using profile_syntax::LineKind;
using profile_syntax::parseLine;
using profile_syntax::sameName;
using profile_syntax::trim;

Error systemError(int err) {
  return Error{err, std::strerror(err)};
}

// The classic calls hand back C strings, so a value ends at its first NUL.
std::string_view cutAtNul(std::string_view v) {
  size_t nul = v.find('\0');
  return nul == std::string_view::npos ? v : v.substr(0, nul);
}

// A value is one line: line breaks in a written value would start lines of their own (a
// forged key or section), so they become spaces.
std::string oneLine(std::string_view v) {
  std::string out(v);
  for (char& c : out) {
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  }
  return out;
}

// Names that would not read back as the same section or key are refused: a line break, a NUL,
// surrounding blanks, a ']' in a section name, or a key that contains '=' or would read as a
// header or comment.
bool storableSection(std::string_view s) {
  if (s.empty() || trim(s).size() != s.size()) return false;
  return s.find_first_of(std::string_view("\n\r\0]", 4)) == std::string_view::npos;
}

bool storableKey(std::string_view k) {
  if (k.empty() || trim(k).size() != k.size()) return false;
  if (k.front() == '[' || k.front() == ';' || k.front() == '#') return false;
  return k.find_first_of(std::string_view("\n\r\0=", 4)) == std::string_view::npos;
}

// An empty value gives the default, as the classic call does; "12abc" gives 12, "abc" gives 0,
// and a run of digits beyond the range of long stops at its limit.
long leadingNumber(std::string_view v, long def) {
  v = cutAtNul(v);
  if (v.empty()) return def;
  size_t pos = 0;
  while (pos < v.size() && isBlank(v[pos])) ++pos;
  bool negative = false;
  if (pos < v.size() && (v[pos] == '+' || v[pos] == '-')) {
    negative = v[pos] == '-';
    ++pos;
  }
  // Accumulated as a negative number, whose range holds LONG_MIN.
  long result = 0;
  for (; pos < v.size() && v[pos] >= '0' && v[pos] <= '9'; ++pos) {
    int digit = v[pos] - '0';
    if (result < (LONG_MIN + digit) / 10) return negative ? LONG_MIN : LONG_MAX;
    result = result * 10 - digit;
  }
  if (negative) return result;
  return result == LONG_MIN ? LONG_MAX : -result;
}

// Reads a whole settings file. ENOENT tells a missing file apart from one that cannot be read,
// so that a write never replaces a file it could not read.
Error readFile(const std::string& path, std::string& out) {
  return readTextFile(path, kMaxSettingsFileBytes, out);
}

Error writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemError(errno);
    data.remove_prefix(static_cast<size_t>(n));
  }
  return Error::none();
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Links are followed to the file they finally name, also when that file does not exist yet,
// so that it gets the new text and every link stays a link.
Error resolveTarget(const std::string& path, std::string& target) {
  constexpr int kMaxLinks = 40;  // as the kernel allows in one path
  target = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Error::none();
    std::string to(PATH_MAX, '\0');
    ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
    if (n < 0) return systemError(errno);
    if (static_cast<size_t>(n) >= to.size()) return systemError(ENAMETOOLONG);
    to.resize(static_cast<size_t>(n));
    if (to.empty()) return systemError(ENOENT);
    target = to.front() == '/' ? to : folderOf(target) + "/" + to;
  }
  return systemError(ELOOP);
}

mode_t currentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

Profile Profile::load(const std::string& path) {
  std::string text;
  if (readFile(path, text)) return Profile{};
  return parse(text);
}

Profile Profile::parse(std::string_view text) {
  Profile profile;
  profile.crLf_ = profile_syntax::usesCrLf(text);
  while (!text.empty()) {
    std::string_view raw = profile_syntax::takeLine(text, profile.crLf_);
    profile.lines_.push_back(makeLine(std::string(raw)));
  }
  return profile;
}

Profile::Line Profile::makeLine(std::string raw) {
  Line line;
  switch (parseLine(raw).kind) {
    case LineKind::Section:
      line.kind = Line::Kind::Section;
      break;
    case LineKind::Key:
      line.kind = Line::Kind::Key;
      break;
    case LineKind::Other:
      break;
  }
  line.raw = std::move(raw);
  return line;
}

std::string_view Profile::Line::name() const {
  return parseLine(raw).name;
}
std::string_view Profile::Line::value() const {
  return parseLine(raw).value;
}

// Only the first of several sections with one name is consulted, as the classic calls do; later
// ones are kept in the file but never read or changed (removeSection removes them all).
long Profile::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::Kind::Section && sameName(lines_[i].name(), section)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

long Profile::sectionEnd(long header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) ++i;
  return static_cast<long>(i);
}

long Profile::findKey(std::string_view section, std::string_view key) const {
  long header = findSection(section);
  if (header < 0) return -1;
  long end = sectionEnd(header);
  for (long i = header + 1; i < end; ++i) {
    const Line& line = lines_[static_cast<size_t>(i)];
    if (line.kind == Line::Kind::Key && sameName(line.name(), key)) return i;
  }
  return -1;
}

std::string Profile::getString(std::string_view section, std::string_view key, std::string_view def,
                               size_t maxLen) const {
  long i = findKey(section, key);
  std::string_view v = i < 0 ? def : lines_[static_cast<size_t>(i)].value();
  v = cutAtNul(v);
  return std::string(v.substr(0, maxLen));
}

long Profile::getInt(std::string_view section, std::string_view key, long def) const {
  long i = findKey(section, key);
  if (i < 0) return def;
  return leadingNumber(lines_[static_cast<size_t>(i)].value(), def);
}

bool Profile::hasSection(std::string_view section) const {
  return findSection(section) >= 0;
}

bool Profile::hasKey(std::string_view section, std::string_view key) const {
  return findKey(section, key) >= 0;
}

std::vector<std::pair<std::string, std::string>> Profile::section(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  long header = findSection(section);
  if (header < 0) return entries;
  long end = sectionEnd(header);
  for (long i = header + 1; i < end; ++i) {
    const Line& line = lines_[static_cast<size_t>(i)];
    if (line.kind == Line::Kind::Key) entries.emplace_back(line.name(), line.value());
  }
  return entries;
}

void Profile::setString(std::string_view section, std::string_view key, std::string_view value) {
  if (!storableSection(section) || !storableKey(key)) return;
  auto keyLine = [&](std::string_view name) {
    return makeLine(std::string(name) + "=" + oneLine(value));
  };
  long header = findSection(section);
  if (header < 0) {
    lines_.push_back(makeLine("[" + std::string(section) + "]"));
    lines_.push_back(keyLine(key));
    return;
  }
  long i = findKey(section, key);
  if (i >= 0) {
    // The key keeps the spelling it has in the file.
    Line& line = lines_[static_cast<size_t>(i)];
    line = keyLine(std::string(line.name()));
    return;
  }
  // New keys go after the last line of the section, ahead of the blank lines that set it apart
  // from the next one.
  long at = sectionEnd(header);
  while (at > header + 1 && trim(lines_[static_cast<size_t>(at - 1)].raw).empty()) --at;
  lines_.insert(lines_.begin() + at, keyLine(key));
}

void Profile::removeKey(std::string_view section, std::string_view key) {
  for (long i = findKey(section, key); i >= 0; i = findKey(section, key)) {
    lines_.erase(lines_.begin() + i);
  }
}

void Profile::removeSection(std::string_view section) {
  for (long header = findSection(section); header >= 0; header = findSection(section)) {
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
  }
}

void Profile::setSection(std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
  if (!storableSection(section)) return;
  long header = findSection(section);
  if (header < 0) {
    lines_.push_back(makeLine("[" + std::string(section) + "]"));
    header = static_cast<long>(lines_.size()) - 1;
  } else {
    // Everything of the old section goes except the blank lines that close it.
    long end = sectionEnd(header);
    while (end > header + 1 && trim(lines_[static_cast<size_t>(end - 1)].raw).empty()) --end;
    lines_.erase(lines_.begin() + header + 1, lines_.begin() + end);
  }
  long at = header + 1;
  for (const auto& [key, value] : entries) {
    if (!storableKey(key)) continue;
    lines_.insert(lines_.begin() + at++, makeLine(key + "=" + oneLine(value)));
  }
}

std::string Profile::text() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.raw;
    out += '\n';
  }
  return out;
}

std::string Profile::fileText() const {
  std::string_view end = crLf_ ? "\r\n" : "\n";
  std::string out;
  for (const Line& line : lines_) {
    out += line.raw;
    out += end;
  }
  return out;
}

// The new text goes to a temporary file in the same folder, reaches the disk, and then takes
// the old file's place in one rename: a reader sees either the old or the new file, never part
// of one, and a failure at any step leaves the old file as it was.
Error Profile::save(const std::string& path) const {
  if (path.empty()) return systemError(ENOENT);
  std::string target;
  if (Error e = resolveTarget(path, target)) return e;
  // A rename needs only a writable folder; a settings file made read-only stays as it is, as it
  // would with a write in place.
  if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return systemError(errno);
  }
  std::string tmpName = folderOf(target) + "/." + baseNameOf(target) + ".XXXXXX";
  int fd = ::mkstemp(tmpName.data());
  if (fd < 0) return systemError(errno);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);

  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmpName.c_str());
    return systemError(err);
  };

  // mkstemp creates the file for its owner only; the new file takes the old one's mode and
  // owner, or the usual mode for a new file.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
    // Only root may give a file away; anyone else keeps owning what they write, so a refusal
    // here is no failure.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
  } else {
    if (::fchmod(fd, 0666 & ~currentUmask()) != 0) return fail(errno);
  }

  if (Error e = writeAll(fd, fileText())) return fail(e.number);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpName.c_str());
    return systemError(err);
  }
  if (::rename(tmpName.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpName.c_str());
    return systemError(err);
  }
  forgetProfileIndexes();
  // The rename itself reaches the disk with the folder.
  int dirFd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return Error::none();
}

std::string getProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view def, size_t maxLen) {
  std::shared_ptr<const ProfileIndex> index = readProfileIndex(path);
  std::optional<std::string_view> v = index ? index->find(section, key) : std::nullopt;
  return std::string(cutAtNul(v.value_or(def)).substr(0, maxLen));
}

long getProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   long def) {
  std::shared_ptr<const ProfileIndex> index = readProfileIndex(path);
  std::optional<std::string_view> v = index ? index->find(section, key) : std::nullopt;
  return v ? leadingNumber(*v, def) : def;
}

namespace {

// Loads the file for a change; a file that exists but cannot be read is an error, since
// writing it back would lose what it holds.
Error loadForWrite(const std::string& path, Profile& profile) {
  std::string text;
  Error e = readFile(path, text);
  if (e && e.number != ENOENT) return e;
  profile = Profile::parse(text);
  return Error::none();
}

Error invalidName() {
  return systemError(EINVAL);
}

}  // namespace

Error writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view value) {
  if (!storableSection(section) || !storableKey(key)) return invalidName();
  Profile profile;
  if (Error e = loadForWrite(path, profile)) return e;
  profile.setString(section, key, value);
  return profile.save(path);
}

Error writeProfileSection(const std::string& path, std::string_view section,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
  if (!storableSection(section)) return invalidName();
  for (const auto& entry : entries) {
    if (!storableKey(entry.first)) return invalidName();
  }
  Profile profile;
  if (Error e = loadForWrite(path, profile)) return e;
  profile.setSection(section, entries);
  return profile.save(path);
}

Error writeProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries) {
  for (const ProfileEntry& entry : entries) {
    if (!storableSection(entry.section) || !storableKey(entry.key)) return invalidName();
  }
  Profile profile;
  if (Error e = loadForWrite(path, profile)) return e;
  for (const ProfileEntry& entry : entries) {
    profile.setString(entry.section, entry.key, entry.value);
  }
  return profile.save(path);
}

}  // namespace platform
