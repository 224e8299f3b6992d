/*
 * Tests parseOptions, which turns the argument list into an Options value plus calls, or into an
 * error text. An option takes its value as the next word or after "=". Words not taken as options
 * become calls in order, and after "--" even "--list" is a call.
 */
#include "tools/tavixctl/options.h"

#include <gtest/gtest.h>

namespace tavixctl {
namespace {

TEST(ParseOptions, ReadsOptionsAndCalls) {
  auto parsed =
      parseOptions({"--simulate", "--port=3", "--control", "dmm", "--trace", "2", "--script", "-",
                    "--sim-log", "f.log", "BusWriteByte 1 2", "--", "--list"});
  // An empty error text means the command line was accepted.
  ASSERT_EQ(parsed.error, "");
  const Options& o = parsed.options;
  EXPECT_TRUE(o.simulate);
  EXPECT_EQ(o.port, 3);
  EXPECT_EQ(o.control, "dmm");
  // The trace stays text, while the port is parsed into a number.
  EXPECT_EQ(o.trace, "2");
  EXPECT_EQ(o.script, "-");
  EXPECT_EQ(o.simLog, "f.log");
  EXPECT_FALSE(o.list);
  EXPECT_EQ(o.calls, (std::vector<std::string>{"BusWriteByte 1 2", "--list"}));
}

TEST(ParseOptions, DefaultsToTheDefaultControl) {
  auto parsed = parseOptions({});
  EXPECT_EQ(parsed.options.control, kDefaultControl);
  // With no --port, the port stays unset.
  EXPECT_FALSE(parsed.options.port);
}

// Errors are checked by prefix. --port accepts only 1 to 32767 with nothing after the digits,
// --sim-log needs --simulate, and an empty device path is refused in both spellings.
TEST(ParseOptions, RefusesBadCommandLines) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--control"}, "--control needs a value"},
      {{"--port", "0"}, "--port needs a port number from 1 to 32767, not \"0\""},
      {{"--port", "3x"}, "--port needs a port number"},
      {{"--list=yes"}, "--list takes no value"},
      {{"--sim-log", "f.log"}, "--sim-log needs --simulate"},
      {{"--device", ""}, "--device needs a device path, not an empty one"},
      {{"--device="}, "--device needs a device path, not an empty one"},
  };
  for (const auto& [args, error] : cases) {
    auto parsed = parseOptions(args);
    EXPECT_EQ(parsed.error.rfind(error, 0), 0u) << parsed.error;
  }
}

}  // namespace
}  // namespace tavixctl
