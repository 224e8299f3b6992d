#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

Error systemError(int err) {
  return Error{err, std::strerror(err)};
}

FileIdentity identityOf(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.modifiedNs = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  id.changedNs = int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
  return id;
}

// Opens a regular file for reading; -1 with `err` set otherwise.
int openRegular(const std::string& path, struct stat& st, Error& err) {
  // O_NONBLOCK keeps a FIFO given as the path from blocking the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    err = systemError(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    err = systemError(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    err = systemError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Fills `out` (sized by the caller) from `fd` and closes it; `out` ends at what was there.
Error readInto(int fd, std::string& out) {
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      out.clear();
      return systemError(err);
    }
    if (n == 0) break;  // the file shrank while we read it
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  ::close(fd);
  return Error::none();
}

}  // namespace

Error readTextFile(const std::string& path, size_t maxBytes, std::string& out,
                   FileIdentity* identity) {
  out.clear();
  struct stat st {};
  Error err;
  int fd = openRegular(path, st, err);
  if (fd < 0) return err;
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return Error{EFBIG, std::string(std::strerror(EFBIG)) + " (" + std::to_string(st.st_size) +
                            " bytes; at most " + std::to_string(maxBytes) + " are read)"};
  }
  if (identity) *identity = identityOf(st);
  out.resize(static_cast<size_t>(st.st_size));
  return readInto(fd, out);
}

Error readTextFileHead(const std::string& path, size_t maxBytes, std::string& out, bool& cut) {
  out.clear();
  cut = false;
  struct stat st {};
  Error err;
  int fd = openRegular(path, st, err);
  if (fd < 0) return err;
  cut = static_cast<uint64_t>(st.st_size) > maxBytes;
  out.resize(cut ? maxBytes : static_cast<size_t>(st.st_size));
  return readInto(fd, out);
}

bool currentFileIdentity(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity = identityOf(st);
  return true;
}

}  // namespace platform
