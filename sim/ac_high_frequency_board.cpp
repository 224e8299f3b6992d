#include "sim/ac_high_frequency_board.h"

#include <cmath>

namespace sim {

namespace {

constexpr uint8_t kCmdOff = 16;
constexpr uint8_t kCmdSetFrequency = 48;
constexpr uint8_t kCmdGetFrequency = 49;
constexpr uint8_t kCmdSetRange = 112;
constexpr uint8_t kHighestRange = 4;
constexpr uint32_t kMantissaMax = 0x7FFFFF;

}  // namespace

AcHighFrequencyBoard::AcHighFrequencyBoard(ModuleBus& bus, platform::Clock& clock)
    : BusModule(bus, clock, Identity{kIdent, kInstance, 1, 2, 0}) {
  setDynamic(true);
}

double AcHighFrequencyBoard::decodeDecimalFloat(const uint8_t bytes[4]) {
  const int power = (bytes[0] & 0x80) ? -(bytes[0] & 0x7F) : (bytes[0] & 0x7F);
  const uint32_t magnitude =
      (uint32_t{bytes[1] & 0x7Fu} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  const double value = magnitude * std::pow(10.0, power);
  return (bytes[1] & 0x80) ? -value : value;
}

std::array<uint8_t, 4> AcHighFrequencyBoard::encodeDecimalFloat(double value) {
  const double magnitude = std::fabs(value);
  int places = 0;
  // The finest negative power of ten whose mantissa still fits in 23 bits.
  while (places < 9 && std::llround(magnitude * std::pow(10.0, places + 1)) <= kMantissaMax)
    ++places;
  long long mantissa = std::llround(magnitude * std::pow(10.0, places));
  if (mantissa > kMantissaMax) mantissa = kMantissaMax;
  const auto m = static_cast<uint32_t>(mantissa);
  return {static_cast<uint8_t>(places ? 0x80 | places : 0),
          static_cast<uint8_t>(((m >> 16) & 0x7F) | (value < 0 ? 0x80 : 0)),
          static_cast<uint8_t>((m >> 8) & 0xFF), static_cast<uint8_t>(m & 0xFF)};
}

bool AcHighFrequencyBoard::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  switch (code) {
    case kCmdOff:
      range_ = 0;
      return true;
    case kCmdSetRange:
      if (params[0] < 1 || params[0] > kHighestRange) return false;
      range_ = params[0];
      return true;
    case kCmdSetFrequency:
      frequency_ = decodeDecimalFloat(params);
      return true;
    case kCmdGetFrequency: {
      const auto bytes = encodeDecimalFloat(frequency_);
      for (int k = 0; k < 4; ++k) results[k] = bytes[k];
      return true;
    }
    default:
      return false;
  }
}

int64_t AcHighFrequencyBoard::busyTimeFor(uint8_t code) const {
  // Switching the range moves relays; the synthesiser itself retunes quickly.
  return code == kCmdSetRange || code == kCmdOff ? 5'000 : 2'000;
}

void AcHighFrequencyBoard::powerUp() {
  range_ = 0;
  frequency_ = 0;
}

}  // namespace sim
