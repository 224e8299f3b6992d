// Membership of a code in a fixed set of codes (function, waveform and error codes).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace driver {

constexpr bool isOneOf(uint8_t code, std::initializer_list<uint8_t> codes) {
  for (uint8_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

}  // namespace driver
