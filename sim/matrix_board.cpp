#include "sim/matrix_board.h"

#include <cmath>

namespace sim {

namespace {

constexpr uint8_t kHighestPath = 8;
constexpr double kLowestDivider = 2;
constexpr double kHighestDivider = 1e9;
constexpr uint32_t kMantissaMax = 0x7FFFFF;
constexpr int kMostDecimals = 9;

}  // namespace

MatrixBoard::MatrixBoard(ModuleBus& bus, platform::Clock& clock, std::function<bool()> coilSupply)
    : BusModule(bus, clock, Identity{kIdent, kInstance, 1, 7, 2}), coils_(std::move(coilSupply)) {
  setDynamic(true);
}

std::optional<uint8_t> MatrixBoard::path(uint8_t group) const {
  return group < kGroups ? paths_[group] : std::nullopt;
}

bool MatrixBoard::anyRouted() const {
  return paths_[0] || paths_[1];
}

void MatrixBoard::setFrequency(const uint8_t params[4]) {
  const int power = (params[0] & 0x80) ? -(params[0] & 0x7F) : (params[0] & 0x7F);
  const bool negative = (params[1] & 0x80) != 0;
  const uint32_t mantissa =
      (uint32_t{params[1] & 0x7Fu} << 16) | (uint32_t{params[2]} << 8) | params[3];
  const double hz = mantissa * std::pow(10.0, power);
  const double divider = hz > 0 ? std::round(kReferenceHz / hz) : 0;
  if (negative || divider < kLowestDivider || divider > kHighestDivider) {
    setErrorCode(kErrorInvalidParameter);
    return;
  }
  divider_ = static_cast<uint32_t>(divider);
  running_ = true;
}

void MatrixBoard::reportFrequency(uint8_t results[4]) const {
  const double hz = frequencyHz();
  int decimals = 0;
  while (decimals < kMostDecimals && std::round(hz * std::pow(10.0, decimals + 1)) <= kMantissaMax)
    ++decimals;
  const auto mantissa = static_cast<uint32_t>(std::round(hz * std::pow(10.0, decimals)));
  results[0] = static_cast<uint8_t>(hz > 0 ? decimals : 0);
  results[1] = static_cast<uint8_t>((mantissa >> 16) & 0x7F);
  results[2] = static_cast<uint8_t>((mantissa >> 8) & 0xFF);
  results[3] = static_cast<uint8_t>(mantissa & 0xFF);
}

bool MatrixBoard::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  const uint8_t group = params[0];
  switch (code) {
    case kRoute:
      relayChange(group < kGroups && (params[1] <= kHighestPath || params[1] == kNoPath), [&] {
        if (params[1] == kNoPath)
          paths_[group].reset();
        else
          paths_[group] = params[1];
      });
      return true;
    case kOpen:
      relayChange(group < kGroups, [&] { paths_[group].reset(); });
      return true;
    case kOpenAll:
      relayChange(true, [&] { paths_.fill(std::nullopt); });
      return true;
    case kSetFrequency:
      setFrequency(params);
      return true;
    case kGetFrequency:
      reportFrequency(results);
      return true;
    case kStop:
      running_ = false;
      return true;
    default:
      return false;
  }
}

int64_t MatrixBoard::busyTimeFor(uint8_t code) const {
  switch (code) {
    case kRoute:
    case kOpen:
      return 8'000;
    case kOpenAll:
      return 10'000;
    case kSetFrequency:
      return 3'000;
    default:
      return 1'000;
  }
}

void MatrixBoard::powerUp() {
  paths_.fill(std::nullopt);
  running_ = false;
}

}  // namespace sim
