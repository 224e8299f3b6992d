#include "sim/terminal_relay_board.h"

#include <utility>

namespace sim {

namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 131, .instance = 1, .major = 2, .minor = 4, .rev = 1};

constexpr uint8_t kHighestPath = 9;
constexpr uint8_t kHighestAttenuation = 3;
constexpr uint8_t kHighestLampState = 2;

}  // namespace

TerminalRelayBoard::TerminalRelayBoard(ModuleBus& bus, platform::Clock& clock,
                                       CoilSupply coilSupply)
    : RelayGroupBoard(bus, clock, kIdentity, std::move(coilSupply), kGroups,
                      [](uint8_t path) { return path <= kHighestPath; }) {
  // Relay contacts need time to settle; a lamp is quick.
  setBusyTimeUs(8'000);
  addCommands({
      {kAttenuator, 8'000,
       [this](auto p, auto) {
         relayChange(p[0] <= kHighestAttenuation, [&] { attenuation_ = p[0]; });
       }},
      {kLamp, 1'000,
       [this](auto p, auto) {
         if (accept(hasGroup(p[0]) && p[1] <= kHighestLampState)) lamps_[p[0]] = p[1];
       }},
  });
}

void TerminalRelayBoard::powerUp() {
  RelayGroupBoard::powerUp();
  lamps_.fill(0);
  attenuation_ = 0;
}

}  // namespace sim
