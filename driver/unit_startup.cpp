#include "driver/unit_startup.h"

#include "driver/driver_state.h"
#include "driver/operation_status.h"

namespace driver {

uint8_t StartupUnit(bool bSilentStartup) {
  DriverState& st = driverState();
  if (!st.linkOpen) {
    st.unitState = kUnitStopped;
    return kErrNotConnected;
  }
  st.unitState = kUnitStopped;
  return kErrOperationUnavailable;
}

void ShutdownUnit() {}

}  // namespace driver
