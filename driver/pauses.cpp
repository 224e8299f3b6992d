#include "driver/pauses.h"

#include <string>

#include "driver/debug_trace.h"
#include "driver/host_form.h"

namespace driver {

void SleepMs(uint32_t ms) {
  TraceDebug(kTraceSleep, "Sleep", std::to_string(ms), "");
  driverClock().sleepMs(ms);
}

void yieldToHost() {
  if (HostForm* form = hostForm()) form->site().loop().pumpOnce();
}

platform::Clock& driverClock() {
  static platform::RealClock fallback;
  HostForm* form = hostForm();
  return form ? form->site().clock() : fallback;
}

}  // namespace driver
