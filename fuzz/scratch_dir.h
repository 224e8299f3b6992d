// Where a fuzz target keeps the files it writes: $TAVIX_FUZZ_TMP (scripts/fuzz.sh gives each
// run a folder of its own and removes it afterwards), else a memory file system where there is
// one, since every settings write ends with fsync.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string scratchDir() {
  if (const char* dir = std::getenv("TAVIX_FUZZ_TMP"); dir && *dir) return dir;
  return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

}  // namespace fuzz
