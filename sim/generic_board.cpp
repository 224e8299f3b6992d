#include "sim/generic_board.h"

namespace sim {

namespace {

constexpr uint8_t kIdentCheckOffset = 6;

}  // namespace

GenericBoard::GenericBoard(ModuleBus& bus, platform::Clock& clock, Identity id)
    : BoardModel(bus, clock, id) {}

uint8_t GenericBoard::read(uint8_t offset) {
  const uint8_t value = BusModule::read(offset);
  // A silent or absent board answers nothing, whatever it would claim.
  if (offset == kIdentCheckOffset && identAnswer_ && value != 0) return *identAnswer_;
  return value;
}

}  // namespace sim
