// Names of listed modules as traces and ModGetModuleName give them.
#pragma once

#include <cstdint>
#include <string>

namespace bexa {

// "(Internal)" for 0, the module's name in the chosen language for a listed module, "???" for
// a number that names no listed module.
std::string moduleNameForTrace(uint8_t modNum);

}  // namespace bexa

namespace bexa {

// The text of a module's own error code (module numbers other than 0).
std::string moduleErrorText(uint8_t modNum, uint8_t errCode);

}  // namespace bexa
