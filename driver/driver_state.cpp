#include "driver/driver_state.h"

namespace driver {

DriverState& driverState() {
  static DriverState state;
  return state;
}

const std::string& localText(int entry) {
  const DriverState& st = driverState();
  return st.texts.text(st.locale(), entry);
}

}  // namespace driver
