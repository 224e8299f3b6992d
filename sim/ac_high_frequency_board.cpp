#include "sim/ac_high_frequency_board.h"

#include <algorithm>

#include "sim/board_values.h"

namespace sim {

namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 72, .instance = 1, .major = 1, .minor = 2, .rev = 0};

constexpr uint8_t kCmdOff = 16;
constexpr uint8_t kCmdSetFrequency = 48;
constexpr uint8_t kCmdGetFrequency = 49;
constexpr uint8_t kCmdSetRange = 112;
constexpr uint8_t kHighestRange = 4;

// Switching the range moves relays; the synthesiser itself retunes quickly.
constexpr int64_t kRelayBusyUs = 5'000;
constexpr int64_t kTuneBusyUs = 2'000;

}  // namespace

AcHighFrequencyBoard::AcHighFrequencyBoard(ModuleBus& bus, platform::Clock& clock)
    : BoardModel(bus, clock, kIdentity) {
  setBusyTimeUs(kTuneBusyUs);
  addCommands({
      {kCmdOff, kRelayBusyUs, [this](auto, auto) { range_ = 0; }},
      {kCmdSetFrequency, kTuneBusyUs, [this](auto p, auto) { frequency_ = decodeDecimalFloat(p); }},
      {kCmdGetFrequency, kTuneBusyUs,
       [this](auto, auto r) {
         const auto bytes = encodeDecimalFloat(frequency_);
         std::copy(bytes.begin(), bytes.end(), r);
       }},
      {kCmdSetRange, kRelayBusyUs,
       [this](auto p, auto) {
         if (accept(p[0] >= 1 && p[0] <= kHighestRange)) range_ = p[0];
       }},
  });
}

void AcHighFrequencyBoard::powerUp() {
  range_ = 0;
  frequency_ = 0;
}

}  // namespace sim
