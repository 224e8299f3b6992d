// Command frames and replies of the serial link to the bus controller.
//
//   Frame, PC to bus controller        Reply, bus controller to PC
//   offset  size   field               shape         bytes
//   0       1      command byte        status only   status, checksum
//   1       0..4   parameters P1..Pn   data          status, data, checksum
//   1+n     1      checksum            error         status 1..5 alone
//
// The checksum over bytes b1..bn (i counted from 1) starts at 42 and adds, for each byte,
// i + (b_i * i * 57 mod 256), all modulo 256. No start byte, length or terminator: the bus
// controller knows each command's parameter count. The byte 0x41 arrives unasked whenever a
// module raises its service request, also between a frame and its reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bexa {

inline constexpr uint8_t kServiceRequestByte = 0x41;

uint8_t computeFrameChecksum(std::string_view bytes);
// Command byte, the first paramCount of the parameters, checksum.
std::string buildFrame(uint8_t command, int paramCount, const uint8_t params[4]);
// Bytes in decimal separated by commas, as the traffic trace shows them ("48,16,85,199").
std::string decimalBytes(std::string_view bytes);

}  // namespace bexa
