// The parts a control's site is made of, owned by a test: virtual time, a headless loop, no
// serial routes and prompts that only record what would be shown.
#pragma once

#include "automation/host_kit.h"

namespace automation::test {

using TestHost = VirtualHost;

}  // namespace automation::test
