/*
 * Builds local wall-clock timestamps and appends newline-terminated records to a file, creating
 * the file's folder first through makeDirs. The two functions are independent: a caller stamps a
 * line with localTimestamp and hands it to appendLine, which opens, writes and closes the file on
 * every call.
 */
#include "platform/log_file.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "platform/locations.h"

namespace platform {

std::string localTimestamp() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  char text[32];
  size_t n = ::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, n);
}

Error appendLine(const std::string& path, std::string_view line) {
  const size_t slash = path.find_last_of('/');
  // A path with no slash, or one directly under the root folder (slash at 0), needs no folder
  // made.
  if (slash != std::string::npos && slash > 0) makeDirs(path.substr(0, slash));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Error::fromErrno(errno);
  // One write per record, so that a record is never interleaved with another writer's.
  std::string record(line);
  record += '\n';
  size_t done = 0;
  while (done < record.size()) {
    ssize_t w = ::write(fd, record.data() + done, record.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      Error err = Error::fromErrno(errno);
      ::close(fd);
      return err;
    }
    done += static_cast<size_t>(w);
  }
  if (::close(fd) != 0) return Error::fromErrno(errno);
  return {};
}

}  // namespace platform
