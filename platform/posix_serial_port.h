// A serial device through termios: real adapters and pseudo-terminals alike. The descriptor is
// watched by the host's loop; arrived bytes are read into the port's own buffer at once, so a
// host that does not take them never makes the loop spin (the buffer keeps the newest
// kReceiveBufferBytes and reports event 1008 when it drops older ones). Framing, parity, overrun and break
// are reported where the driver keeps error counters; a device that goes away (unplugged
// adapter, closed pseudo-terminal) is reported once as event 1011 and then left alone.
#pragma once

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/serial_port.h"

namespace platform {

// Opens `path` exclusively with `settings`; on failure returns null and fills `err`.
std::unique_ptr<SerialPort> openPosixSerialPort(EventLoop& loop, const std::string& path,
                                                const SerialSettings& settings, Error* err);

}  // namespace platform
