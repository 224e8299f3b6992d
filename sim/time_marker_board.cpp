#include "sim/time_marker_board.h"

#include <algorithm>
#include <cmath>

#include "sim/board_values.h"

namespace sim {
namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 132, .instance = 1, .major = 1, .minor = 1, .rev = 3};

constexpr uint8_t kErrorInvalidParameter = 2;
constexpr long long kMantissaMax = 0x7FFFFF;

enum Command : uint8_t {
  kSetFrequency = 0,
  kGetFrequency = 1,
  kSetCount = 16,
  kGetCount = 17,
  kStop = 48,
  kPathDirect = 80,
  kPathTimes2 = 81,
  kPathAttenuator = 82,
  kCouplingDC = 96,
  kCouplingAC = 97,
};

// The synthesiser retunes in a few milliseconds; the socket's relays take longer.
constexpr int64_t kTuneBusyUs = 3'000;
constexpr int64_t kCountBusyUs = 2'000;
constexpr int64_t kQuickBusyUs = 1'000;
constexpr int64_t kStopBusyUs = 5'000;
constexpr int64_t kRelayBusyUs = 10'000;

}  // namespace

TimeMarkerBoard::TimeMarkerBoard(ModuleBus& bus, platform::Clock& clock)
    : BoardModel(bus, clock, kIdentity) {
  setParameterError(kErrorInvalidParameter);
  setBusyTimeUs(kQuickBusyUs);
  auto path = [this](AmplitudePath p) { return [this, p](auto, auto) { path_ = p; }; };
  auto coupling = [this](Coupling c) { return [this, c](auto, auto) { coupling_ = c; }; };
  addCommands({
      {kSetFrequency, kTuneBusyUs,
       [this](auto p, auto) {
         const double hz = decodeDecimalFloat(p);
         if (!accept(hz >= 0 && hz <= kHighestHz)) return;
         frequency_ = hz;
         running_ = hz > 0;
       }},
      {kGetFrequency, kQuickBusyUs, [this](auto, auto r) { encodeReply(frequencyHz(), r); }},
      {kSetCount, kCountBusyUs,
       [this](auto p, auto) { count_ = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }},
      {kGetCount, kQuickBusyUs,
       [this](auto, auto r) {
         r[0] = static_cast<uint8_t>(count_ >> 16);
         r[1] = static_cast<uint8_t>((count_ >> 8) & 0xFF);
         r[2] = static_cast<uint8_t>(count_ & 0xFF);
       }},
      {kStop, kStopBusyUs,
       [this](auto, auto) {
         running_ = false;
         path_ = AmplitudePath::None;
       }},
      {kPathDirect, kRelayBusyUs, path(AmplitudePath::Direct)},
      {kPathTimes2, kRelayBusyUs, path(AmplitudePath::Times2)},
      {kPathAttenuator, kRelayBusyUs, path(AmplitudePath::Attenuator25)},
      {kCouplingDC, kRelayBusyUs, coupling(Coupling::DC)},
      {kCouplingAC, kRelayBusyUs, coupling(Coupling::AC)},
  });
}

void TimeMarkerBoard::encodeReply(double hz, uint8_t out[4]) {
  if (hz <= 0) {
    std::fill(out, out + 4, uint8_t{0});
    return;
  }
  if (std::llround(hz) <= kMantissaMax) {
    const auto bytes = encodeDecimalFloat(hz);
    std::copy(bytes.begin(), bytes.end(), out);
    return;
  }
  uint8_t power = 0;
  while (std::llround(hz) > kMantissaMax) {
    hz /= 10;
    ++power;
  }
  const auto mantissa = static_cast<uint32_t>(std::llround(hz));
  out[0] = power;
  out[1] = static_cast<uint8_t>((mantissa >> 16) & 0x7F);
  out[2] = static_cast<uint8_t>((mantissa >> 8) & 0xFF);
  out[3] = static_cast<uint8_t>(mantissa & 0xFF);
}

void TimeMarkerBoard::powerUp() {
  running_ = false;
  frequency_ = 0;
  count_ = 0;
  path_ = AmplitudePath::None;
  coupling_ = Coupling::DC;
}

}  // namespace sim
