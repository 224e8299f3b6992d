/*
 * Resolves a numbered port to a device path or an in-process simulated device, and opens it.
 * devicePath tries explicit device routes, yields empty for loopback-routed numbers, then reads
 * the settings file's [Ports] section, then TAVIX_COM<N>, then /dev/ttyS<N-1>. open checks the
 * number and settings text before choosing a loopback or a POSIX serial port.
 */
#include "platform/port_directory.h"

#include <cstdlib>

#include "platform/posix_serial_port.h"
#include "platform/profile.h"

namespace platform {

namespace {

std::string comKey(int number) {
  return "COM" + std::to_string(number);
}

}  // namespace

std::string PortDirectory::devicePath(int number) const {
  if (auto it = paths_.find(number); it != paths_.end()) return it->second;
  // Loopback routes, a default loopback and numbers below 1 have no path; an explicit device route
  // above still wins for such numbers.
  if (loopbacks_.count(number) || defaultLoopback_ || number < 1) return {};
  if (!settingsFile_.empty()) {
    std::string fromFile = getProfileString(settingsFile_, "Ports", comKey(number), "");
    if (!fromFile.empty()) return fromFile;
  }
  if (const char* fromEnv = std::getenv(("TAVIX_" + comKey(number)).c_str()); fromEnv && *fromEnv)
    return fromEnv;
  // COM1 leads to /dev/ttyS0, COM3 to /dev/ttyS2.
  return "/dev/ttyS" + std::to_string(number - 1);
}

std::unique_ptr<SerialPort> PortDirectory::open(EventLoop& loop, int number,
                                                std::string_view settings, Error* err) const {
  Error ignored;
  Error& e = err ? *err : ignored;
  e = Error::none();

  // Explicit routes carry their own number; any other number names a port from 1 up.
  bool routed = paths_.count(number) || loopbacks_.count(number);
  if (!routed && number < 1) {
    e = Error{kErrInvalidPortNumber, "Invalid port number " + std::to_string(number)};
    return nullptr;
  }
  std::string why;
  std::optional<SerialSettings> parsed = SerialSettings::parse(settings, &why);
  if (!parsed) {
    e = Error{kErrInvalidSettings,
              "Invalid port settings \"" + std::string(settings) + "\": " + why};
    return nullptr;
  }

  // A device route takes precedence over a loopback route for the same number.
  if (!paths_.count(number)) {
    LoopbackDevice* device = defaultLoopback_;
    if (auto it = loopbacks_.find(number); it != loopbacks_.end()) device = it->second;
    if (device) return openLoopbackPort(loop, *device, *parsed, "loopback " + comKey(number));
  }
  return openPosixSerialPort(loop, devicePath(number), *parsed, err ? err : &ignored);
}

}  // namespace platform
