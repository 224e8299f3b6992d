// Names and error texts of listed modules, in the language chosen with CCSetLanguage (a
// language index beyond the nine of the definitions file gives the base name).
#pragma once

#include <cstdint>
#include <string>

namespace bexa {

// "(Internal)" for 0, the module's name for a listed module, "???" for a number that names no
// listed module. For a number other than 0 the lookup traces its own entry line first.
std::string ModGetModuleName(uint8_t modNum);

// The SModule of a trace line about `modNum`, as ModGetModuleName gives it.
std::string moduleNameForTrace(uint8_t modNum);

// ModTranslateError for module numbers other than 0: the module's text for its error code,
// an empty text for 0, "[Unknown Error Code]" or "[Invalid Module Number]".
std::string moduleErrorText(uint8_t modNum, uint8_t errCode);

}  // namespace bexa
