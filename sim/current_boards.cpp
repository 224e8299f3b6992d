#include "sim/current_boards.h"

#include <utility>

#include "sim/board_values.h"

namespace sim {
namespace {

constexpr BusModule::Identity kCurrentIdentity{
    .ident = 129, .instance = 1, .major = 1, .minor = 4, .rev = 0};
constexpr BusModule::Identity kHighCurrentIdentity{
    .ident = 130, .instance = 1, .major = 1, .minor = 2, .rev = 0};

enum CurrentCommand : uint8_t {
  kCurrSetRange = 32,
  kCurrTemperature = 64,
  kCurrDisconnect = 96,
};
enum HighCurrentCommand : uint8_t {
  kHiSetRange = 16,
  kHiSelectAC = 32,
  kHiDisconnect = 96,
  kHiTemperature = 114,
};

// Relays settle in a few milliseconds; a temperature conversion is quicker.
constexpr int64_t kRelayBusyUs = 4'000;
constexpr int64_t kMeasureBusyUs = 2'000;

}  // namespace

CurrentBoard::CurrentBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply)
    : BoardModel(bus, clock, kCurrentIdentity, std::move(supply)) {
  setBusyTimeUs(kRelayBusyUs);
  addCommands({
      {kCurrSetRange, kRelayBusyUs,
       [this](auto p, auto) {
         relayChange(p[0] == 16 || p[0] == 32 || p[0] == 48 || p[0] == 64, [&] { range_ = p[0]; });
       }},
      {kCurrTemperature, kMeasureBusyUs,
       [this](auto, auto r) { encodeTenthsDegrees(celsius_, r[0], r[1]); }},
      {kCurrDisconnect, kRelayBusyUs,
       [this](auto, auto) { relayChange(true, [&] { range_ = 0; }); }},
  });
}

HighCurrentBoard::HighCurrentBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply)
    : BoardModel(bus, clock, kHighCurrentIdentity, std::move(supply)) {
  setBusyTimeUs(kRelayBusyUs);
  addCommands({
      {kHiSetRange, kRelayBusyUs,
       [this](auto p, auto) { relayChange(p[0] == 16 || p[0] == 32, [&] { range_ = p[0]; }); }},
      {kHiSelectAC, kRelayBusyUs,
       [this](auto p, auto) { relayChange(p[0] <= 1, [&] { ac_ = p[0] == 1; }); }},
      {kHiDisconnect, kRelayBusyUs,
       [this](auto, auto) {
         relayChange(true, [&] {
           range_ = 0;
           ac_ = false;
         });
       }},
      {kHiTemperature, kMeasureBusyUs,
       [this](auto, auto r) { encodeTenthsDegrees(celsius_, r[0], r[1]); }},
  });
}

void HighCurrentBoard::powerUp() {
  range_ = 0;
  ac_ = false;
}

}  // namespace sim
