// Bringing the unit up and down: StartupUnit with its progress, and the shutdown sequence a
// control runs when it ends while the link is up.
//
// Not built yet beyond the link check: StartupUnit answers 15 without a link and otherwise
// that it cannot start the unit, leaving it stopped; the shutdown sequence does nothing.
#pragma once

#include <cstdint>

namespace driver {

uint8_t StartupUnit(bool bSilentStartup);
// Run by a control's Terminate while the link is connected.
void ShutdownUnit();

}  // namespace driver
