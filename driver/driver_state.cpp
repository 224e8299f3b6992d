#include "driver/driver_state.h"

namespace driver {

DriverState& driverState() {
  static DriverState state;
  return state;
}

}  // namespace driver
