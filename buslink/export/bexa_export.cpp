// The entry point through which the ProgID factory creates this library's controls.
#include <cstring>

#include "automation/factory.h"
#include "buslink/bexa_control.h"
#include "buslink/notifier.h"

AUTOMATION_EXPORT automation::Control* automationCreateControl(const char* progId,
                                                               automation::Site* site) {
  if (!progId || !site) return nullptr;
  if (std::strcmp(progId, bexa::kProgId) == 0) return new bexa::BexaControl(*site);
  if (std::strcmp(progId, bexa::kCtlEventsProgId) == 0) return new bexa::CtlEvents(*site);
  return nullptr;
}
