// The checksum that closes every frame and reply on the bus controller's serial link.
//
//   s = 42
//   for i = 1..n (1-based position of byte b_i):  s = (s + i + (b_i * i * 57) mod 256) mod 256
//
// Over no bytes it is 42; a status-only OK reply is therefore 0x00 0x2B.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

uint8_t frameChecksum(std::string_view bytes);

// `bytes` followed by their checksum.
std::string withChecksum(std::string_view bytes);

}  // namespace sim
