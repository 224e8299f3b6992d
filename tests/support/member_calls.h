// A published member called late-bound, the way a host calls it, in one short test line:
//
//   EXPECT_EQ(0, call(d, kDispTerminalSetOutput, 1, 10.0, true, true));
//   double degC = 0;
//   EXPECT_EQ(0, call(d, kDispGetTemperature, 0, degC));   // degC now holds what came back
//   EXPECT_TRUE(call<bool>(d, kDispUsingCalFactors));
//
// The answer is R (a result code byte unless told otherwise). A failure of the call itself (an
// automation error: unknown member, an argument of the wrong type, a refusal) fails the test
// and answers R's default.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "automation/typed_call.h"

namespace tavix::test {

template <class R = uint8_t, class... A>
R call(automation::Dispatch& control, automation::DispId id, A&&... args) {
  automation::Answer<R> answer = automation::callAs<R>(control, id, std::forward<A>(args)...);
  if (answer.error) {
    ADD_FAILURE() << "member 0x" << std::hex << id << std::dec << " failed with automation error "
                  << answer.error.number << " (" << answer.error.description << ")";
  }
  return answer.value;
}

}  // namespace tavix::test
