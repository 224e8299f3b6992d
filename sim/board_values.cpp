#include "sim/board_values.h"

#include <cmath>
#include <cstdlib>

namespace sim {

namespace {

constexpr uint32_t kMantissaMax = 0x7FFFFF;
constexpr int kMostDecimals = 9;

}  // namespace

double decodeDecimalFloat(const uint8_t bytes[4]) {
  const int power = (bytes[0] & 0x80) ? -(bytes[0] & 0x7F) : (bytes[0] & 0x7F);
  const uint32_t magnitude =
      (uint32_t{bytes[1] & 0x7Fu} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  const double value = magnitude * std::pow(10.0, power);
  return (bytes[1] & 0x80) ? -value : value;
}

DecimalDigits finestDecimalDigits(double magnitude) {
  int decimals = 0;
  while (decimals < kMostDecimals &&
         std::llround(magnitude * std::pow(10.0, decimals + 1)) <= kMantissaMax)
    ++decimals;
  long long mantissa = std::llround(magnitude * std::pow(10.0, decimals));
  if (mantissa > kMantissaMax) mantissa = kMantissaMax;
  return {decimals, static_cast<uint32_t>(mantissa)};
}

std::array<uint8_t, 4> encodeDecimalFloat(double value) {
  const auto [decimals, m] = finestDecimalDigits(std::fabs(value));
  return {static_cast<uint8_t>(decimals ? 0x80 | decimals : 0),
          static_cast<uint8_t>(((m >> 16) & 0x7F) | (value < 0 ? 0x80 : 0)),
          static_cast<uint8_t>((m >> 8) & 0xFF), static_cast<uint8_t>(m & 0xFF)};
}

void encodeTenths(long tenths, uint8_t& high, uint8_t& low) {
  const bool negative = tenths < 0;
  const unsigned magnitude = static_cast<unsigned>(std::labs(tenths)) & 0x7FFF;
  high = static_cast<uint8_t>((magnitude >> 8) | (negative ? 0x80 : 0));
  low = static_cast<uint8_t>(magnitude & 0xFF);
}

void encodeTenthsDegrees(double celsius, uint8_t& high, uint8_t& low) {
  encodeTenths(std::lround(celsius * 10.0), high, low);
}

}  // namespace sim
