#include "driver/driver_init.h"

#include "driver/bexa_channel.h"
#include "driver/driver_state.h"
#include "driver/host_form.h"
#include "driver/temperature_tables.h"
#include "driver/unit_settings.h"

namespace driver {
namespace {

constexpr int16_t kInitialDmmPort = 2;

int& liveInstances() {
  static int count = 0;
  return count;
}

}  // namespace

void initialiseDriver(automation::Site& site) {
  useHostForm(site);
  DriverState& st = driverState();
  st.startupProgress = 0;
  st.unitState = kUnitStopped;
  st.calMode = false;
  st.useCalFactors = true;
  st.settings.dmmPort = kInitialDmmPort;
  st.pollGuard = false;
  st.unitName = "Unit";

  st.texts.build(st.unitName);

  st.terminals.fill(TerminalRecord{});
  st.functions.reset();
  LoadConversionTables();

  // The terminals are present before the settings are read: a default terminal from the file
  // is only taken for a terminal that is present, so reading first would refuse them all.
  st.functions.setAllTerminalsPresent(true);
  loadDriverSettings();
  st.texts.build(st.unitName);
}

void instanceStarted() {
  ++liveInstances();
}

void instanceEnded() {
  if (liveInstances() > 0 && --liveInstances() > 0) return;
  // Nobody is left to close the link: the port is not left open behind the host's back.
  BexaCommsClose();
  unloadHostForm();
}

}  // namespace driver
