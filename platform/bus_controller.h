// Facts of the bus controller's firmware that both ends of the serial link know.
#pragma once

#include <cstdint>

namespace platform {

// The bus controller answers a link check (command 0x22) with the byte sent plus this value.
inline constexpr uint8_t kBusControllerEchoAddend = 0x35;

}  // namespace platform
