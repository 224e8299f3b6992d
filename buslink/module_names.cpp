#include "buslink/module_names.h"

namespace bexa {

std::string moduleNameForTrace(uint8_t modNum) {
  if (modNum == 0) return "(Internal)";
  return "???";
}

}  // namespace bexa

namespace bexa {

std::string moduleErrorText(uint8_t modNum, uint8_t errCode) {
  (void)errCode;
  (void)modNum;
  return "[Invalid Module Number]";
}

}  // namespace bexa
