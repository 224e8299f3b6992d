/*
 * Builds command frames for the serial link and formats bytes for the traffic trace; buildFrame
 * appends the checksum taken over the command byte and its parameters.
 */
#include "buslink/frame.h"

namespace bexa {

uint8_t computeFrameChecksum(std::string_view bytes) {
  unsigned s = 42;
  for (size_t k = 0; k < bytes.size(); ++k) {
    unsigned i = static_cast<unsigned>(k + 1);
    unsigned b = static_cast<uint8_t>(bytes[k]);
    // For the single byte 48: s = (42 + 1 + (48*1*57 mod 256 = 176)) mod 256 = 219.
    s = (s + i + ((b * i * 57) % 256)) % 256;
  }
  return static_cast<uint8_t>(s);
}

std::string buildFrame(uint8_t command, int paramCount, const uint8_t params[4]) {
  std::string frame(1, static_cast<char>(command));
  // Parameters past the fourth are dropped whatever paramCount says; a count of 0 or less sends
  // none.
  for (int i = 0; i < paramCount && i < 4; ++i) frame += static_cast<char>(params[i]);
  frame += static_cast<char>(computeFrameChecksum(frame));
  return frame;
}

std::string decimalBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 4);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(static_cast<uint8_t>(bytes[i]));
  }
  return out;
}

}  // namespace bexa
