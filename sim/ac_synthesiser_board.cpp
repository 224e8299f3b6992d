#include "sim/ac_synthesiser_board.h"

namespace sim {

namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 71, .instance = 0, .major = 1, .minor = 0, .rev = 0};

constexpr uint8_t kCmdSlave = 0;
constexpr uint8_t kCmdFrequency = 2;
constexpr uint8_t kCmdRelays = 4;

// Relays settle slower than the synthesiser retunes.
constexpr int64_t kRelayBusyUs = 4'000;
constexpr int64_t kTuneBusyUs = 2'000;

}  // namespace

AcSynthesiserBoard::AcSynthesiserBoard(ModuleBus& bus, platform::Clock& clock)
    : BoardModel(bus, clock, kIdentity) {
  setBusyTimeUs(kTuneBusyUs);
  addCommands({
      // Parameter 1 selects the slave controller's settings register, the only one there is.
      {kCmdSlave, kTuneBusyUs,
       [this](auto p, auto) {
         if (accept(p[0] == 0)) slave_ = p[1];
       }},
      {kCmdFrequency, kTuneBusyUs,
       [this](auto p, auto) {
         frequencyCode_ = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
       }},
      {kCmdRelays, kRelayBusyUs, [this](auto p, auto) { relays_ = p[0]; }},
  });
}

void AcSynthesiserBoard::powerUp() {
  relays_ = 0;
  slave_ = 0;
  frequencyCode_ = 0;
}

}  // namespace sim
