// Whole small text files read into memory, with a limit on their size: a file far larger than
// any this system writes is refused instead of read, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"

namespace platform {

// What tells one version of a file from the next without reading it: a file replaced by a
// rename gets another inode, a file written in place another size or modification time.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Reads the regular file at `path` (links followed). ENOENT for a missing file, EISDIR for a
// folder, EINVAL for anything else that is not a regular file, EFBIG (with the limit in its
// text) for a file above maxBytes. `identity`, when given, describes the version read.
Error readTextFile(const std::string& path, size_t maxBytes, std::string& out,
                   FileIdentity* identity = nullptr);

// Reads at most the first `maxBytes` of the regular file at `path`; `cut` tells whether more
// followed. For files that are read as far as they make sense, however large they are. The
// same errors as readTextFile, except that size is never one.
Error readTextFileHead(const std::string& path, size_t maxBytes, std::string& out, bool& cut);

// The identity of the file at `path` now (links followed); false when there is none.
bool currentFileIdentity(const std::string& path, FileIdentity& identity);

}  // namespace platform
