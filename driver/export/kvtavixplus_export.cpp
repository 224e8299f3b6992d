// The entry point through which the ProgID factory creates this library's control.
#include <cstring>

#include "automation/factory.h"
#include "driver/kvtavixplus.h"

AUTOMATION_EXPORT automation::Control* automationCreateControl(const char* progId,
                                                               automation::Site* site) {
  if (!progId || !site) return nullptr;
  if (std::strcmp(progId, driver::kProgId) == 0) return new driver::KVTavixPlus(*site);
  return nullptr;
}
