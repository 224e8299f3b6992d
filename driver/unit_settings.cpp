#include "driver/unit_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "driver/bexa_channel.h"
#include "driver/driver_state.h"
#include "driver/host_form.h"
#include "driver/settings.h"
#include "driver/unit.h"
#include "platform/locations.h"

namespace driver {
namespace {

void applyDebugMaskOverride(DriverSettings& s) {
  const char* text = std::getenv(kDebugMaskVariable);
  if (!text || !*text) return;
  int mask = -1;
  const char* end = text + std::strlen(text);
  auto [stop, ec] = std::from_chars(text, end, mask);
  if (ec == std::errc() && stop == end && mask >= 0 && mask <= 255)
    s.debugMask = static_cast<uint8_t>(mask);
}

// The comms keys default to what the bus control holds now.
void takeBusControlComms(DriverSettings& s) {
  if (!hostForm() || !hostForm()->busControl()) return;
  s.commPort = BexaGetCommPort();
  s.commSettings = BexaGetCommPortSettings();
}

}  // namespace

void loadDriverSettings() {
  DriverState& st = driverState();
  takeBusControlComms(st.settings);
  LoadSettings(platform::settingsFilePath(), st.settings, st.functions);
  applyDebugMaskOverride(st.settings);
  st.unitName = st.settings.unitName();
  // The C/L board reports its standards with these corrections added.
  for (uint8_t n = 0; n < DriverSettings::kCapFactors; ++n)
    unit().cl.CLSetCapCorrection(n, st.settings.capFactors[n]);
  for (uint8_t n = 0; n < DriverSettings::kIndFactors; ++n)
    unit().cl.CLSetIndCorrection(n, st.settings.indFactors[n]);
  BexaSetCommPort(st.settings.commPort);
  BexaSetCommPortSettings(st.settings.commSettings);
}

void saveDriverSettings() {
  DriverState& st = driverState();
  takeBusControlComms(st.settings);
  SaveSettings(platform::settingsFilePath(), st.settings, st.functions);
}

}  // namespace driver
