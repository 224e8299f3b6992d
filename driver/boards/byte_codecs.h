// How numbers travel in board parameters and results; multi-byte values go most significant
// byte first.
//
//   codec              bytes  layout
//   unsigned 16-bit    2      high = value / 256, low = value % 256
//   sign-magnitude 16  2      high bit 7 sign (set: negative), high bits 0..6 and low byte the
//                             magnitude (at most 32766; callers refuse more with error 2)
//   decimal float      4      byte 1 exponent (bit 7 set: negative power of ten, bits 0..6 its
//                             size); bytes 2..4 mantissa, bit 7 of byte 2 sign, 23-bit magnitude
//                             value = mantissa x 10^exponent
//
// Examples: EncodeDecFloat(1000) = 0, 0, 3, 232; EncodeDecFloat(0.5) = 129, 0, 0, 5;
// EncodeDecFloat(-2.5) = 129, 128, 0, 25; EncodeDecFloat(1e7) = 1, 15, 66, 64;
// EncodeSignMag16(-300) = 129, 44. Replies decode the same way round: 131, 0, 39, 16 is 10 and
// 3, 0, 39, 16 is 10 000 000, and a 100 MHz echo (2, 15, 66, 64) reads back as 100 MHz.
#pragma once

#include <array>
#include <cstdint>

namespace driver {

using Bytes2 = std::array<uint8_t, 2>;
using Bytes4 = std::array<uint8_t, 4>;

inline constexpr int32_t kSignMag16Max = 32766;

Bytes2 EncodeU16(uint16_t value);
uint16_t DecodeU16(uint8_t high, uint8_t low);

// Magnitudes beyond 15 bits cannot be sent; the caller checks signMag16Fits first.
bool signMag16Fits(int32_t value);
Bytes2 EncodeSignMag16(int32_t value);
int32_t DecodeSignMag16(uint8_t high, uint8_t low);

// A value that is not a number encodes as 0; one too large for the format as the largest
// mantissa at the largest power.
Bytes4 EncodeDecFloat(double value);
double DecodeDecFloat(const Bytes4& bytes);
// A reply whose exponent byte counts decimals in bits 0..6 whatever bit 7 says (the matrix
// board's frequency report): 3, 0, 39, 16 is 10.
double DecodeDecimalCount(const Bytes4& bytes);

}  // namespace driver
