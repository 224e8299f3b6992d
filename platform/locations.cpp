#include "platform/locations.h"

#include <dlfcn.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentOf(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  size_t keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

std::string homeDir() {
  std::string home = envValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    return pw->pw_dir;
  }
  return ".";
}

// The file (program or shared library) that holds this code. For the main program the loader
// names it as it was started, which may be a bare name, so its link in /proc is used instead.
std::string ownObjectPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ownObjectPath), &info) == 0 || !info.dli_fname) {
    return {};
  }
  std::string name = info.dli_fname;
  if (name.find('/') == std::string::npos) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
  }
  if (char* real = ::realpath(name.c_str(), nullptr)) {
    name = real;
    std::free(real);
  }
  return name;
}

// Installed data sits in share/tavix under the installation prefix; the library lies in
// <prefix>/lib, or one level deeper on multi-arch systems (<prefix>/lib/x86_64-linux-gnu),
// and a program in <prefix>/bin.
std::string installedDataDir() {
  std::string object = ownObjectPath();
  if (object.empty()) return {};
  std::string up = parentOf(parentOf(object));
  for (int level = 0; level < 2; ++level) {
    std::string candidate = joinPath(up, "share/tavix");
    if (isDirectory(candidate)) return candidate;
    up = parentOf(up);
  }
  return {};
}

}  // namespace

std::string configDir() {
  std::string dir = envValue("TAVIX_CONFIG_DIR");
  if (!dir.empty()) return dir;
  // The XDG rules ignore a relative folder in XDG_CONFIG_HOME.
  std::string xdg = envValue("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return joinPath(xdg, "tavix");
  return joinPath(homeDir(), ".config/tavix");
}

std::string dataDir() {
  std::string dir = envValue("TAVIX_DATA_DIR");
  if (!dir.empty()) return dir;
  dir = installedDataDir();
  if (!dir.empty()) return dir;
  if (isDirectory(TAVIX_INSTALL_DATA_DIR)) return TAVIX_INSTALL_DATA_DIR;
  return TAVIX_SOURCE_DATA_DIR;
}

std::string settingsFilePath() {
  std::string file = envValue("TAVIX_SETTINGS_FILE");
  if (!file.empty()) return file;
  return joinPath(configDir(), "TavixPlus.ini");
}

bool makeDirs(const std::string& path) {
  if (path.empty()) return false;
  if (isDirectory(path)) return true;
  // Each prefix ending before a '/' is made in turn; an existing one is fine.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    if (path[pos - 1] == '/') continue;
    std::string prefix = path.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
  return isDirectory(path);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  size_t start = name.find_first_not_of('/');
  std::string tail = start == std::string::npos ? std::string() : name.substr(start);
  size_t end = dir.find_last_not_of('/');
  std::string head = end == std::string::npos ? std::string() : dir.substr(0, end + 1);
  if (tail.empty()) return head.empty() ? std::string("/") : head;
  return head + "/" + tail;
}

}  // namespace platform
