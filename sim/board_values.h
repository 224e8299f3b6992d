// How the boards carry numbers in their parameter and result bytes.
//
//   decimal float   byte 1 the power of ten (bit 7 set for a negative power, bits 0..6 its
//                   size), bytes 2..4 a sign-magnitude mantissa (bit 7 of byte 2 the sign,
//                   23-bit magnitude)
//   temperature     tenths of a degree, sign-magnitude over two bytes, sign in bit 7 of the
//                   first
#pragma once

#include <array>
#include <cstdint>

namespace sim {

double decodeDecimalFloat(const uint8_t bytes[4]);

// A magnitude as a 23-bit mantissa over the finest power of ten that holds it (at most 9
// decimals); a magnitude too large for the mantissa gives its largest value (up to 2^63, beyond
// which the digits mean nothing).
struct DecimalDigits {
  int decimals;
  uint32_t mantissa;
};
DecimalDigits finestDecimalDigits(double magnitude);

// The finest negative power of ten that holds `value`, in the decimal float layout.
std::array<uint8_t, 4> encodeDecimalFloat(double value);

void encodeTenths(long tenths, uint8_t& high, uint8_t& low);
void encodeTenthsDegrees(double celsius, uint8_t& high, uint8_t& low);

}  // namespace sim
