#include "sim/voltage_source_board.h"

#include <cmath>

#include "sim/board_values.h"

namespace sim {
namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 128, .instance = 1, .major = 3, .minor = 1, .rev = 0};

enum Command : uint8_t {
  kSetOutputCal = 0,
  kSetOutputUncal = 1,
  kSetPolarity = 8,
  kSetRange = 9,
  kSetACFreq = 25,
  kModuleTemp = 114,
  kShuntTemp = 115,
};

}  // namespace

VoltageSourceBoard::VoltageSourceBoard(ModuleBus& bus, platform::Clock& clock)
    : BoardModel(bus, clock, kIdentity) {
  auto setOutput = [this](const uint8_t* p, bool calibrated) {
    dacCode_ = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    calibrated_ = calibrated;
  };
  addCommands({
      {kSetOutputCal, 3'000, [setOutput](auto p, auto) { setOutput(p, true); }},
      {kSetOutputUncal, 3'000, [setOutput](auto p, auto) { setOutput(p, false); }},
      {kSetPolarity, 2'000, [this](auto p, auto) { negative_ = p[0] != 0; }},
      // The range relays settle.
      {kSetRange, 5'000, [this](auto p, auto) { range_ = p[0]; }},
      {kSetACFreq, 2'000,
       [this](auto p, auto) {
         frequency_ = static_cast<uint16_t>(p[0] * 256 + p[1]);
         kilohertz_ = p[2] != 0;
       }},
      {kModuleTemp, 2'000, [this](auto, auto r) { encodeTenths(moduleTenths_, r[0], r[1]); }},
      {kShuntTemp, 2'000, [this](auto, auto r) { encodeTenths(shuntTenths_, r[0], r[1]); }},
  });
}

void VoltageSourceBoard::powerUp() {
  range_ = 0;
  negative_ = false;
  dacCode_ = 0;
  calibrated_ = false;
  frequency_ = 0;
  kilohertz_ = false;
}

int16_t VoltageSourceBoard::toTenths(double celsius) {
  const double t = std::round(celsius * 10);
  return static_cast<int16_t>(t > 32766 ? 32766 : t < -32766 ? -32766 : t);
}

}  // namespace sim
