#include "driver/driver_state.h"

namespace driver {

DriverState& driverState() {
  static DriverState state;
  return state;
}

const std::string& LocalText(int entry) {
  const DriverState& st = driverState();
  return st.texts.text(st.locale(), entry);
}

}  // namespace driver
