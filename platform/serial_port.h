// The serial port as the controls see it: opened on a number (or a device path) with a settings
// text "baud,parity,data,stop"; writes bytes; keeps what arrives and reports it, and every error
// condition, as events on the host's thread; closes when destroyed.
//
// Event numbers, as the controls expect them:
//   2     data arrived (takeInput() returns it)
//   1001  break received          1004  framing error        1006  receive overrun
//   1008  receive buffer overflow 1009  receive parity error 1010  transmit buffer full
//   1011  device control block cannot be retrieved (also: the device went away)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

enum SerialEvent : int {
  kEvReceive = 2,
  kEvDsrChange = 4,
  kEvBreak = 1001,
  kEvFrame = 1004,
  kEvOverrun = 1006,
  kEvRxOver = 1008,
  kEvRxParity = 1009,
  kEvTxFull = 1010,
  kEvDcb = 1011,
};

// What a port holds for its host at most. A frame and its reply are a few bytes and a meter's
// answer a few hundred; a device that keeps talking while its host takes nothing would
// otherwise grow the buffer for ever. Past this the oldest bytes go, and the host is told
// with event 1008.
inline constexpr size_t kReceiveBufferBytes = 4096;

// Appends `bytes` to `buffer`, dropping the oldest bytes beyond kReceiveBufferBytes; true when
// any were dropped.
bool appendBounded(std::string& buffer, std::string_view bytes);

struct SerialSettings {
  int baud = 115200;
  char parity = 'n';  // n, e, o, m, s
  int dataBits = 8;   // 5 to 8
  int stopBits = 1;   // 1 or 2 (a requested 1.5 is kept as 2)

  // Parses "115200,n,8,1"; fields may carry spaces; the parity letter in either case.
  static std::optional<SerialSettings> parse(std::string_view text, std::string* why = nullptr);
  std::string text() const;
  // Time one character takes on the wire (start, data, parity and stop bits).
  int64_t characterTimeUs() const;
};

class SerialPort {
 public:
  using EventHandler = std::function<void(int event)>;

  virtual ~SerialPort() = default;

  // Writes all bytes or fails; the port keeps nothing back.
  virtual Error write(std::string_view bytes) = 0;
  // Everything received and not yet taken, oldest first; never blocks.
  virtual std::string takeInput() = 0;
  // The handler runs from the host's loop, never from inside write().
  virtual void setEventHandler(EventHandler handler) = 0;
  virtual const std::string& deviceName() const = 0;
  // Blocks the calling thread without running the host's loop (for callers whose waits must not
  // pump) until input is held or the clock passes deadlineUs; true when takeInput() has bytes.
  // A port that cannot wait this way returns false at once.
  virtual bool waitReadable(int64_t deadlineUs) { return false; }
};

}  // namespace platform
