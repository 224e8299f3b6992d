#include "sim/frame_checksum.h"

namespace sim {

uint8_t frameChecksum(std::string_view bytes) {
  unsigned s = 42;
  unsigned i = 0;
  for (char c : bytes) {
    ++i;
    const unsigned b = static_cast<uint8_t>(c);
    s = (s + i + (b * i * 57) % 256) % 256;
  }
  return static_cast<uint8_t>(s);
}

std::string withChecksum(std::string_view bytes) {
  std::string framed(bytes);
  framed.push_back(static_cast<char>(frameChecksum(bytes)));
  return framed;
}

}  // namespace sim
