// Waiting, the driver's way: a pause blocks without pumping the host's messages, a yield lets
// pending messages run once without blocking, and time comes from the host's clock (virtual in
// tests).
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace driver {

// Traces "Sleep" at level 16 with the milliseconds, then blocks for them. Every fixed delay of
// the driver is one of these.
void SleepMs(uint32_t ms);

// Lets the host's pending messages run once.
void yieldToHost();

// The host's clock; the real clock while no host form is loaded.
platform::Clock& driverClock();

}  // namespace driver
