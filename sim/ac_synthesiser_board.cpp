#include "sim/ac_synthesiser_board.h"

namespace sim {

namespace {

constexpr uint8_t kCmdSlave = 0;
constexpr uint8_t kCmdFrequency = 2;
constexpr uint8_t kCmdRelays = 4;

}  // namespace

AcSynthesiserBoard::AcSynthesiserBoard(ModuleBus& bus, platform::Clock& clock)
    : BusModule(bus, clock, Identity{kIdent, kInstance, 1, 0, 0}) {
  setDynamic(true);
}

bool AcSynthesiserBoard::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  (void)results;
  switch (code) {
    case kCmdSlave:
      // Parameter 1 selects the slave controller's settings register, the only one there is.
      if (params[0] != 0) return false;
      slave_ = params[1];
      return true;
    case kCmdFrequency:
      frequencyCode_ = params[0] | (uint32_t{params[1]} << 8) | (uint32_t{params[2]} << 16);
      return true;
    case kCmdRelays:
      relays_ = params[0];
      return true;
    default:
      return false;
  }
}

int64_t AcSynthesiserBoard::busyTimeFor(uint8_t code) const {
  // Relays settle slower than the synthesiser retunes.
  return code == kCmdRelays ? 4'000 : 2'000;
}

void AcSynthesiserBoard::powerUp() {
  relays_ = 0;
  slave_ = 0;
  frequencyCode_ = 0;
}

}  // namespace sim
