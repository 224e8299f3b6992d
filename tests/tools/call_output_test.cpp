#include <gtest/gtest.h>

#include <sstream>

#include "automation/host_kit.h"
#include "tests/tools/fake_control.h"
#include "tools/tavixctl/call_parser.h"
#include "tools/tavixctl/call_runner.h"
#include "tools/tavixctl/event_printer.h"
#include "tools/tavixctl/headless_prompts.h"

namespace tavixctl {
namespace {

class CallOutput : public ::testing::Test {
 protected:
  CallOutput() {
    control_.initialize();
    printEvents(control_, out_);
  }

  // The lines one call prints, and the automation error it raised.
  std::pair<std::string, int> run(const std::string& text) {
    out_.str("");
    std::string why;
    auto call = prepareCall(control_.typeInfo(), text, &why);
    if (!call) return {"not prepared: " + why, -1};
    automation::Error err = runCall(control_, *call, out_);
    return {out_.str(), err.number};
  }

  std::ostringstream out_;
  automation::HostKit<platform::VirtualClock, LinePrompts> host_{{}, out_};
  test::FakeControl control_{host_.site};
};

TEST_F(CallOutput, PrintsResultsInOutParametersEventsAndErrors) {
  const std::string refused =
      automation::Error::of(automation::kErrSetNotSupportedAtRuntime).description;
  const struct {
    const char* call;
    std::string lines;
    int error;
  } cases[] = {
      {"writebyte 16 85", "OnDebug 4 (Internal) >48,16,85,149\nWriteByte -> 0\n", 0},
      {"Lookup 3", "Lookup -> 0 Count=4 SName=\"Board 3\"\n", 0},
      {"Lookup 9 1 \"old\"", "Lookup -> 40 Count=10 SName=\"Board 9\"\n", 0},
      {"Configure 5", "Configure -> 1\n", 0},
      {"Configure 5 False", "Configure -> 0\n", 0},
      {"Echo \"a b\"", "Echo -> \"a b\"\n", 0},
      {"Echo \"\"", "Echo -> \"\"\n", 0},
      {"Show", "MessageBox Fake: first | second\nShow -> (empty)\n", 0},
      {"CommPort", "CommPort -> 1\n", 0},
      {"CommPort=0003", "CommPort=3 -> ok\n", 0},
      {"State", "State -> 2\n", 0},
      {"State=1", "State=1 -> Error 382 (" + refused + ")\n", 382},
      {"Refuse", "Refuse -> Error 6 (Overflow)\n", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    auto [lines, error] = run(c.call);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(CallOutput, PropertyWriteIsSeenByTheNextRead) {
  run("CommPort=7");
  EXPECT_EQ(run("CommPort").first, "CommPort -> 7\n");
}

TEST(FormatEvent, ArgumentsFollowTheNameSeparatedBySpaces) {
  automation::EventInfo debug{1, "OnDebug", {}};
  automation::EventInfo srq{2, "OnMSRQ", {}};
  EXPECT_EQ(formatEvent(debug, {uint8_t{2}, "(Internal)", ">BusWriteByte (Addr=16, Data=85)"}),
            "OnDebug 2 (Internal) >BusWriteByte (Addr=16, Data=85)");
  EXPECT_EQ(formatEvent(srq, {}), "OnMSRQ");
}

TEST(FormatValue, TextsQuotedOthersAsTheirText) {
  EXPECT_EQ(formatValue(automation::Variant()), "(empty)");
  EXPECT_EQ(formatValue(automation::Variant("x")), "\"x\"");
  EXPECT_EQ(formatValue(automation::Variant::boolean(true)), "True");
  EXPECT_EQ(formatValue(automation::Variant(0.1)), "0.1");
  EXPECT_EQ(formatValue(automation::Variant(int32_t{-5})), "-5");
}

TEST(LinePrompts, OneLinePerBox) {
  std::ostringstream out;
  LinePrompts prompts(out);
  prompts.messageBox("Tavix", "a\r\nb\nc\rd", platform::MessageIcon::Critical);
  prompts.aboutBox("About Bexa", {"Bexa control", "", "Version: 1.02"}, false);
  EXPECT_EQ(out.str(),
            "MessageBox Tavix: a | b | c | d\n"
            "AboutBox About Bexa: Bexa control |  | Version: 1.02\n");
}

}  // namespace
}  // namespace tavixctl
