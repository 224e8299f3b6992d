// The entry point through which the ProgID factory creates this library's control.
#include <strings.h>

#include "automation/factory.h"
#include "dmm/dmm_control.h"

AUTOMATION_EXPORT automation::Control* automationCreateControl(const char* progId,
                                                               automation::Site* site) {
  if (!progId || !site) return nullptr;
  if (strcasecmp(progId, dmm::kProgId) == 0) return new dmm::DMMControl(*site);
  return nullptr;
}
