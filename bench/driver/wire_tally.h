// What a run of the driver put on the serial link, from the frames the simulated bus controller
// logged (one line per frame, decimal bytes separated by commas, checksum included), and the
// time those bytes need on an 8N1 line.
//
//   frame, PC to controller          reply, controller to PC
//   command  params  checksum         status  [data]  checksum
//   1        0..4    1                1       0..1    1
//
//   commands answered with a data byte: 0x22 CommsCheck, 0x2A SPIReceive, 0x2D SPIGetDataIn,
//   0x31 BusReadByte, 0x32 BusReadModuleSRQ; every other command gets status and checksum.
//
// A BusWriteByte is 4 bytes out and 2 back, a BusReadByte 3 and 3: 6 bytes, 521 us at 115200
// baud, either way. Service-request bytes the controller sends unasked are not in the log and
// not counted.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct WireTally {
  int64_t frames = 0;
  int64_t bytesOut = 0;
  int64_t bytesBack = 0;

  // Adds one logged frame line; a line that is not a frame is ignored.
  void addLogLine(const std::string& line);
  // Seconds on the wire for everything counted, at 10 bits per byte.
  double wireSeconds(int baud) const;
  // The same for the replies alone.
  double replySeconds(int baud) const;
};

// Reply length of a well-formed frame with this command byte.
int replyBytes(uint8_t command);

}  // namespace bench
