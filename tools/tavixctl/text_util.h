// Small text helpers shared by the parts of tavixctl.
#pragma once

#include <string>
#include <string_view>

namespace tavixctl {

bool equalsNoCase(std::string_view a, std::string_view b);
std::string_view trim(std::string_view text);

}  // namespace tavixctl
