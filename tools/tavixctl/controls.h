// The controls tavixctl knows by a short name, with the member that sets each one's trace.
#pragma once

#include <string_view>

namespace tavixctl {

struct ControlEntry {
  std::string_view name;         // as given to --control
  std::string_view progId;       // what the factory creates
  std::string_view traceMember;  // takes the --trace level; empty when the control has none
};

// The control hosted when --control is not given. Switches to "driver" once the driver
// control exists.
inline constexpr std::string_view kDefaultControl = "bexa";

// Looks a control up by its short name or by its ProgID (both without regard to case). A
// ProgID that is not in the table is still accepted, as an entry without a trace member, so
// that any registered control can be hosted.
bool findControl(std::string_view nameOrProgId, ControlEntry* entry);

}  // namespace tavixctl
