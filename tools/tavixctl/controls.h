// The controls tavixctl knows by a short name, with how --trace reaches each one: a member that
// takes the level, or an environment variable the control reads when it starts.
#pragma once

#include <string_view>

namespace tavixctl {

struct ControlEntry {
  std::string_view name;         // as given to --control
  std::string_view progId;       // what the factory creates
  std::string_view traceMember;  // takes the --trace level; empty when the control has none
  // Set to the --trace value before the control is created, for a control that takes its trace
  // from its settings when it starts; empty when the control has none.
  std::string_view traceVariable = {};
};

// The control hosted when --control is not given.
inline constexpr std::string_view kDefaultControl = "driver";

// Looks a control up by its short name or by its ProgID (both without regard to case). A
// ProgID that is not in the table is still accepted, as an entry without a trace member, so
// that any registered control can be hosted.
bool findControl(std::string_view nameOrProgId, ControlEntry* entry);

}  // namespace tavixctl
