#include "sim/board_model.h"

#include <utility>

namespace sim {

BoardModel::BoardModel(ModuleBus& bus, platform::Clock& clock, Identity id, CoilSupply coilSupply)
    : BusModule(bus, clock, id), coilSupply_(std::move(coilSupply)) {
  setDynamic(true);
}

bool BoardModel::accept(bool valid) {
  if (!valid) setErrorCode(parameterError_);
  return valid;
}

void BoardModel::relayChange(bool valid, const std::function<void()>& change) {
  if (!accept(valid)) return;
  if (coilSupply_ && !coilSupply_()) {
    ++starved_;
    return;
  }
  change();
}

void BoardModel::setFlag(uint8_t mask, bool on) {
  flags_ = static_cast<uint8_t>(on ? flags_ | mask : flags_ & ~mask);
}

}  // namespace sim
