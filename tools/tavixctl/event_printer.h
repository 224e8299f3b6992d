// Prints every event a control raises as one line: its name, then each argument after a single
// space, texts as they are ("OnDebug 4 (Internal) >48,16,85,199").
#pragma once

#include <ostream>
#include <string>

#include "automation/dispatch.h"

namespace tavixctl {

std::string formatEvent(const automation::EventInfo& event, const automation::Args& args);

// Subscribes to all events of `control`; `out` must outlive the control, so that the events it
// raises while it terminates are printed too.
void printEvents(automation::Dispatch& control, std::ostream& out);

}  // namespace tavixctl
