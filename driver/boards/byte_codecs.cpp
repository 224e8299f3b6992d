/*
 * Packs integers and decimal floats into the byte groups that board parameters and results use,
 * most significant byte first, and unpacks replies the same way. The decimal float is a power of
 * ten and a 23-bit magnitude with a separate sign bit. Encoding searches for the power; decoding
 * multiplies or divides by it.
 */
#include "driver/boards/byte_codecs.h"

#include <cmath>
#include <cstdlib>

namespace driver {
namespace {

constexpr double kMantissaMax = 8388607;           // 23 bits
// A rounded value at or above this is within one digit of the 23-bit limit, so multiplying by ten
// again could overflow the mantissa.
constexpr double kMantissaTenth = 8388608 / 10.0;  // below this a digit more still fits
constexpr int kPowerMax = 127;                     // 7 bits

}  // namespace

Bytes2 EncodeU16(uint16_t value) {
  return {static_cast<uint8_t>(value / 256), static_cast<uint8_t>(value % 256)};
}

uint16_t DecodeU16(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>(high * 256 + low);
}

bool signMag16Fits(int32_t value) {
  return std::abs(value) <= kSignMag16Max;
}

Bytes2 EncodeSignMag16(int32_t value) {
  const uint32_t magnitude = static_cast<uint32_t>(std::abs(value)) & 0x7FFF;
  uint8_t high = static_cast<uint8_t>(magnitude >> 8);
  if (value < 0) high |= 0x80;
  return {high, static_cast<uint8_t>(magnitude & 0xFF)};
}

int32_t DecodeSignMag16(uint8_t high, uint8_t low) {
  const int32_t magnitude = (high & 0x7F) * 256 + low;
  return (high & 0x80) ? -magnitude : magnitude;
}

Bytes4 EncodeDecFloat(double value) {
  if (std::isnan(value)) return {0, 0, 0, 0};
  double a = std::fabs(value);
  int power = 0;
  // Small values gain digits: 0.5 becomes 5 at power -1, and 2.5 becomes 25. The loop stops once
  // the value is whole, at the mantissa limit or at power -127. Large values lose digits instead:
  // 1e7 becomes 1000000 at power 1.
  if (std::round(a) < kMantissaTenth) {
    // More digits while they fit, until the value is whole.
    while (a != std::floor(a) && std::round(a) < kMantissaTenth && power > -kPowerMax) {
      a *= 10;
      --power;
    }
  } else {
    while (std::round(a) > kMantissaMax && power < kPowerMax) {
      a /= 10;
      ++power;
    }
  }
  // Rounds half up, then clamps, which covers a value still above the limit once power reached 127
  // and a value that rounding pushed over.
  const double rounded = std::floor(a + 0.5);
  const auto mantissa = static_cast<uint32_t>(rounded > kMantissaMax ? kMantissaMax : rounded);
  // A negative power is stored as 128 plus its size, so power -1 gives 129.
  const uint8_t exponent =
      power < 0 ? static_cast<uint8_t>(128 + -power) : static_cast<uint8_t>(power);
  uint8_t top = static_cast<uint8_t>((mantissa >> 16) & 0x7F);
  if (value < 0) top |= 0x80;
  return {exponent, top, static_cast<uint8_t>((mantissa >> 8) & 0xFF),
          static_cast<uint8_t>(mantissa & 0xFF)};
}

double DecodeDecFloat(const Bytes4& bytes) {
  const uint32_t magnitude = (static_cast<uint32_t>(bytes[1] & 0x7F) << 16) |
                             (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
  // Scaling by the exact power keeps values such as 10000 / 10^3 exact.
  const double power = std::pow(10.0, bytes[0] & 0x7F);
  const double value = (bytes[0] & 0x80) ? magnitude / power : magnitude * power;
  return (bytes[1] & 0x80) ? -value : value;
}

// Forcing bit 7 always makes the exponent byte a divisor: 3, 0, 39, 16 reads as 10000 / 10^3 = 10.
double DecodeDecimalCount(const Bytes4& bytes) {
  Bytes4 negativePower = bytes;
  negativePower[0] |= 0x80;
  return DecodeDecFloat(negativePower);
}

}  // namespace driver
