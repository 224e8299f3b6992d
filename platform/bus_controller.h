// Facts of the bus controller's firmware that the host side of the serial link relies on. The
// simulated controller keeps its own copy, so that a wrong value here fails the link check.
#pragma once

#include <cstdint>

namespace platform {

// The bus controller answers a link check (command 0x22) with the byte sent plus this value.
inline constexpr uint8_t kBusControllerEchoAddend = 0x35;

}  // namespace platform
