// Runs a prepared call on a control and prints its one line:
//
//   what happened                 line
//   method or property read       Name -> RESULT[ Param=value ...]   (every in/out parameter)
//   property write                Name=value -> ok
//   automation error raised       Name -> Error N (description)     (Name=value for a write)
//
// Values print as Variant::text() does, texts in double quotes, an empty variant as (empty).
#pragma once

#include <ostream>
#include <string>

#include "automation/dispatch.h"
#include "tools/tavixctl/call_parser.h"

namespace tavixctl {

std::string formatValue(const automation::Variant& value);

// Returns the automation error the call raised (none when it ran).
automation::Error runCall(automation::Dispatch& control, PreparedCall& call, std::ostream& out);

}  // namespace tavixctl
