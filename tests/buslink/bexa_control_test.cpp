// The control surface: properties and their persistence, the trace levels, several controls on
// one thread, opening the port, and late-bound calls through the dispatch table.
#include <gtest/gtest.h>

#include "automation/property_bag.h"
#include "bexa_fixture.h"
#include "tests/support/member_calls.h"

namespace bexa::test {

using ::tavix::test::call;
namespace {

using automation::Variant;

class ControlTest : public BexaFixture {};

TEST_F(ControlTest, NewControlDefaultsAndPersistence) {
  EXPECT_EQ(bexa().CommPort(), 1);
  EXPECT_EQ(bexa().CommPortSettings(), "115200,n,8,1");
  EXPECT_FALSE(bexa().Enabled());

  automation::MemoryPropertyBag bag;
  bexa().writeProperties(bag);
  EXPECT_TRUE(bag.values().empty());  // defaults need not be stored
  bexa().setCommPort(3);
  bexa().setEnabled(true);
  bexa().writeProperties(bag);
  auto loaded = makeControl();
  loaded->readProperties(bag);
  auto& b = static_cast<BexaControl&>(*loaded);
  EXPECT_EQ(b.CommPort(), 3);
  EXPECT_TRUE(b.Enabled());
  EXPECT_EQ(b.CommPortSettings(), "115200,n,8,1");
}

TEST_F(ControlTest, ChangingThePortWhileOpenWaitsForTheNextOpen) {
  ports.routeToLoopback(3, scripted);
  open(1);
  bexa().setCommPort(3);
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85),
            0);  // still the simulated controller on port 1
  EXPECT_EQ(controller.frames().size(), 1u);
  EXPECT_EQ(call(bexa(), kDispCommsClose), 0);
  EXPECT_EQ(call(bexa(), kDispCommsOpen), 0);
  scripted.replies.assign({bytes({0x00, 0x2B})});
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
  EXPECT_EQ(scripted.frames.size(), 1u);
}

TEST_F(ControlTest, OpeningFailures) {
  struct Case {
    const char* name;
    int16_t port;
    const char* settings;
  } cases[] = {
      {"settings not a number", 1, "fast,n,8,1"},
      {"unknown parity", 1, "115200,x,8,1"},
      {"too few fields", 1, "115200,n,8"},
      {"baud not supported", 1, "123,n,8,1"},
      {"empty settings", 1, ""},
      {"no such device", 7, "115200,n,8,1"},
      {"port number zero", 0, "115200,n,8,1"},
      {"negative port number", -4, "115200,n,8,1"},
  };
  ports.routeToDevice(7, "/nonexistent/tavix-port");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    traces.clear();
    bexa().setCommPort(c.port);
    bexa().setCommPortSettings(c.settings);
    EXPECT_EQ(call(bexa(), kDispCommsOpen), 23);
    auto failures = tracesAt(1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("Error opening comm port, system error ", 0), 0u);
  }
  // A good open afterwards works, and a second open of the open port is refused.
  bexa().setCommPort(1);
  bexa().setCommPortSettings("115200,n,8,1");
  EXPECT_EQ(call(bexa(), kDispCommsOpen), 0);
  traces.clear();
  EXPECT_EQ(call(bexa(), kDispCommsOpen), 23);
  EXPECT_EQ(tracesAt(3), std::vector<std::string>{"Opening Comm Port (1:115200,n,8,1)"});
  EXPECT_EQ(tracesAt(1).size(), 1u);
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);  // the open port is unharmed
  EXPECT_EQ(call(bexa(), kDispCommsClose), 0);
  EXPECT_EQ(call(bexa(), kDispCommsClose), 0);
  EXPECT_EQ(tracesAt(3).back(), "Closed Comm Port");
}

TEST_F(ControlTest, TraceLevels) {
  open(1);
  struct Case {
    uint8_t level;
    size_t lines;  // for one good BusWriteByte
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 3}};
  for (const auto& c : cases) {
    traces.clear();
    EXPECT_EQ(call(bexa(), kDispSetDebugLevel, c.level), 0);
    EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
    EXPECT_EQ(traces.size(), c.lines) << int(c.level);
  }
  // Level 1 lets only the failure through.
  call(bexa(), kDispSetDebugLevel, 1);
  traces.clear();
  controller.cutLink(true);
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 21);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].level, 1);
  EXPECT_EQ(traces[0].module, "(Internal)");
}

TEST_F(ControlTest, SeveralControlsOnOneThread) {
  open(1);
  call(bexa(), kDispSetDebugLevel, 0);
  int secondLines = 0;
  auto second = makeControl();
  second->subscribe([&](const automation::EventInfo& e, automation::Args&) {
    if (e.name == "OnDebug") ++secondLines;
  });
  traces.clear();
  // The new control set the thread's level back to 4 and took the events over.
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
  EXPECT_EQ(secondLines, 3);

  // The first control ending does not silence the second.
  control.reset();
  secondLines = 0;
  auto& b2 = static_cast<BexaControl&>(*second);
  EXPECT_EQ(call(b2, kDispBusWriteByte, 16, 85), 0);
  EXPECT_EQ(secondLines, 3);

  // With the last one gone, traces are dropped until another control starts.
  second.reset();
  control = makeControl();
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);  // the port stayed open
}

TEST_F(ControlTest, LateBoundCalls) {
  open(1);
  automation::Args args{Variant(uint8_t{16}), Variant(uint8_t{85})};
  Variant result;
  EXPECT_FALSE(control->call(0x60030008, args, &result));
  EXPECT_EQ(result, Variant(uint8_t{0}));

  automation::Args read{Variant(uint8_t{16}), Variant(uint8_t{0})};
  EXPECT_FALSE(control->invokeByName("busreadbyte", automation::InvokeKind::Method, read,
                                     &result));
  EXPECT_EQ(read[1], Variant(uint8_t{85}));

  EXPECT_FALSE(control->put(0x68030000, Variant(int16_t{5})));
  Variant port;
  EXPECT_FALSE(control->get(0x68030000, &port));
  EXPECT_EQ(port, Variant(int16_t{5}));

  automation::Args text{Variant(uint8_t{0}), Variant(uint8_t{21})};
  EXPECT_FALSE(control->call(0x60030027, text, &result));
  EXPECT_EQ(result, Variant("Comms Error: Timeout awaiting reply"));

  automation::Args tooBig{Variant(int32_t{300}), Variant(uint8_t{1})};
  EXPECT_EQ(control->call(0x60030008, tooBig, &result).number, automation::kErrOverflow);
}

TEST_F(ControlTest, AboutBoxShowsTheVersion) {
  Variant r = call<automation::Variant>(bexa(), kDispAboutBox);
  EXPECT_TRUE(r.isEmpty());
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("Version: 1.00"), std::string::npos);
}

}  // namespace
}  // namespace bexa::test
