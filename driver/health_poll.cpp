#include "driver/health_poll.h"

#include "driver/driver_state.h"
#include "driver/operation_status.h"

namespace driver {
namespace {

constexpr uint8_t kTemperatureSources = 5;  // 0..4: V-Source module and shunt, I, Res, HI

}  // namespace

uint8_t RunHealthPoll(bool force, bool suppress) {
  return kErrNone;
}

uint8_t PollError(bool bSuppressErrorEvent) {
  if (driverState().unitState != kUnitRunning) return kErrNone;
  return kErrOperationUnavailable;
}

uint8_t GetTemperature(uint8_t source, double& fdDegC) {
  if (source >= kTemperatureSources) return kErrNone;
  return kErrOperationUnavailable;
}

// No board reports an overload to this build, so no terminal is overloaded.
bool GetOverloadErrorState(uint8_t termCode) {
  return false;
}

}  // namespace driver
