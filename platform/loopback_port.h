// An in-process serial link: the host end is a SerialPort, the device end is whatever simulated
// instrument attaches to it. Bytes the host writes reach the device at once; what the device
// sends reaches the host through the host's loop after a delay the device chooses (zero, or the
// wire time of the bytes), so replies arrive as events exactly as from a real port.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/serial_port.h"

namespace platform {

class LoopbackWire;

// Implemented by a simulated device.
class LoopbackDevice {
 public:
  LoopbackDevice() = default;
  LoopbackDevice(const LoopbackDevice&) {}
  LoopbackDevice& operator=(const LoopbackDevice&) { return *this; }
  virtual ~LoopbackDevice() = default;
  // A token that expires with the device: a port that outlives its device (a control that
  // leaves its port open past the host's simulator) then acts as if the device went away.
  std::weak_ptr<void> lifetime() const { return alive_; }
  virtual void attached(LoopbackWire& wire, const SerialSettings& settings) {}
  virtual void detached() {}
  virtual void receivedFromHost(std::string_view bytes) = 0;

 private:
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

// The device's side of one open connection.
class LoopbackWire {
 public:
  virtual ~LoopbackWire() = default;
  // Bytes reach the host delayUs after now (after anything sent earlier).
  virtual void sendToHost(std::string_view bytes, int64_t delayUs = 0) = 0;
  // An error event (serial_port.h numbers) reaches the host delayUs after now.
  virtual void raiseEvent(int event, int64_t delayUs = 0) = 0;
  // The device goes away: the host sees event 1011 and its writes fail from now on.
  virtual void vanish() = 0;
  virtual Clock& clock() = 0;
};

// Opens the host end of a loopback link to `device` on `loop`. The device must outlive the port.
std::unique_ptr<SerialPort> openLoopbackPort(EventLoop& loop, LoopbackDevice& device,
                                             const SerialSettings& settings,
                                             std::string name = "loopback");

}  // namespace platform
