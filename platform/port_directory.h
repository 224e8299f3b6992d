// Where a numbered port leads. The settings file's [Ports] section (COM<N>=/dev/ttyUSB0) comes
// first, then the environment (TAVIX_COM<N>), then /dev/ttyS<N-1>. A host may route a number to
// a device path of its choice or to an in-process simulated device; a text that is already a
// path ("/dev/pts/3") is taken as it stands.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/loopback_port.h"
#include "platform/serial_port.h"

namespace platform {

class PortDirectory {
 public:
  // settingsFile: the file whose [Ports] section maps numbers; empty for none.
  explicit PortDirectory(std::string settingsFile = {}) : settingsFile_(std::move(settingsFile)) {}

  void routeToDevice(int number, std::string path) { paths_[number] = std::move(path); }
  void routeToLoopback(int number, LoopbackDevice& device) { loopbacks_[number] = &device; }
  // Every number without a route of its own goes to this device (a simulated unit).
  void routeAllToLoopback(LoopbackDevice* device) { defaultLoopback_ = device; }

  // The device path a number leads to (empty for an in-process device).
  std::string devicePath(int number) const;

  // Opens port `number` with a settings text; on failure returns null and fills `err`.
  std::unique_ptr<SerialPort> open(EventLoop& loop, int number, std::string_view settings,
                                   Error* err) const;

 private:
  std::string settingsFile_;
  std::map<int, std::string> paths_;
  std::map<int, LoopbackDevice*> loopbacks_;
  LoopbackDevice* defaultLoopback_ = nullptr;
};

}  // namespace platform
