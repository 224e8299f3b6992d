// Every bus, line and SPI command as it reaches the simulated bus controller, and what the
// controller then holds.
#include <gtest/gtest.h>

#include <functional>

#include "bexa_fixture.h"
#include "buslink/frame.h"
#include "tests/support/member_calls.h"

namespace bexa::test {

using ::tavix::test::call;
namespace {

// Every test starts with port 1 open to the simulated controller, so lastFrame is the frame that
// controller received most recently.
class BusCommandTest : public BexaFixture {
 protected:
  void SetUp() override { open(1); }
  // This needs at least one frame already in the controller's log.
  std::string lastFrame() const { return controller.frames().back(); }
};

// Appends the checksum computed over the given bytes, so a row needs only the command byte and its
// arguments.
std::string frameOf(std::initializer_list<int> b) {
  std::string f = bytes(b);
  return f + static_cast<char>(computeFrameChecksum(f));
}

TEST_F(BusCommandTest, EveryCommandSendsItsFrame) {
  // d and active are captured by reference as out-parameters for the commands that return data;
  // their values are not checked in this test.
  uint8_t d = 0;
  bool active = false;
  // Three rows write the checksum byte out in full (SPISend, BusWriteByte, BusResetModules). This
  // pins the value computeFrameChecksum yields for those frames instead of reusing it.
  struct Case {
    const char* name;
    std::function<uint8_t(BexaControl&)> call;
    std::string frame;
  } cases[] = {
      {"CommsReset", [](BexaControl& b) { return call(b, kDispCommsReset); }, frameOf({0x21})},
      {"CommsCheck", [&](BexaControl& b) { return call(b, kDispCommsCheck, 9, d); },
       frameOf({0x22, 9})},
      {"LLSetBusTimings", [](BexaControl& b) { return call(b, kDispLLSetBusTimings, 2); },
       frameOf({0x23, 2})},
      {"EnableLEDs on", [](BexaControl& b) { return call(b, kDispEnableLEDs, true); },
       frameOf({0x24})},
      {"EnableLEDs off", [](BexaControl& b) { return call(b, kDispEnableLEDs, false); },
       frameOf({0x25})},
      {"BusSet12VSwitchable",
       [](BexaControl& b) { return call(b, kDispBusSet12VSwitchable, true); }, frameOf({0x26, 1})},
      {"SPIConfigure", [](BexaControl& b) { return call(b, kDispSPIConfigure, 0x81); },
       frameOf({0x27, 0x81})},
      {"SPIReset", [](BexaControl& b) { return call(b, kDispSPIReset); }, frameOf({0x28})},
      {"SPISend", [](BexaControl& b) { return call(b, kDispSPISend, 3, 8, 0xA5, true); },
       bytes({0x29, 0x03, 0x08, 0xA5, 0x01, 0x19})},
      {"SPIReceive", [&](BexaControl& b) { return call(b, kDispSPIReceive, 4, 12, false, d); },
       frameOf({0x2A, 4, 12, 0})},
      {"SPISetAddress", [](BexaControl& b) { return call(b, kDispSPISetAddress, 6); },
       frameOf({0x2B, 6})},
      {"SPISetDataOut", [](BexaControl& b) { return call(b, kDispSPISetDataOut, 0x5A); },
       frameOf({0x2C, 0x5A})},
      {"SPIGetDataIn", [&](BexaControl& b) { return call(b, kDispSPIGetDataIn, d); },
       frameOf({0x2D})},
      {"SPISetClock", [](BexaControl& b) { return call(b, kDispSPISetClock, true); },
       frameOf({0x2E, 1})},
      {"SPISetLatch", [](BexaControl& b) { return call(b, kDispSPISetLatch, false); },
       frameOf({0x2F, 0})},
      {"BusWriteByte", [](BexaControl& b) { return call(b, kDispBusWriteByte, 16, 85); },
       bytes({0x30, 0x10, 0x55, 0xC7})},
      {"BusReadByte", [&](BexaControl& b) { return call(b, kDispBusReadByte, 5, d); },
       frameOf({0x31, 5})},
      {"BusReadModuleSRQ", [&](BexaControl& b) { return call(b, kDispBusReadModuleSRQ, active); },
       frameOf({0x32})},
      {"BusResetModules", [](BexaControl& b) { return call(b, kDispBusResetModules); },
       bytes({0x33, 0x86})},
      {"LLStrobe", [](BexaControl& b) { return call(b, kDispLLStrobe); }, frameOf({0x34})},
      {"LLSetControlLines", [](BexaControl& b) { return call(b, kDispLLSetControlLines, 3, 1); },
       frameOf({0x35, 3, 1})},
      {"LLSetDataLines", [](BexaControl& b) { return call(b, kDispLLSetDataLines, 0xF0); },
       frameOf({0x36, 0xF0})},
      {"LLSetAddressLines", [](BexaControl& b) { return call(b, kDispLLSetAddressLines, 0x0F); },
       frameOf({0x37, 0x0F})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each command must return 0 and leave its own frame as the last one the controller saw.
    EXPECT_EQ(c.call(bexa()), 0);
    EXPECT_EQ(lastFrame(), c.frame);
  }
}

TEST_F(BusCommandTest, WriteAndReadTraceTheirLines) {
  // At level 4 the raw frame is traced in decimal, so 0x30, 0x10, 0x55, 0xC7 appear as
  // 48,16,85,199, followed by the reply 0,43.
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
  EXPECT_EQ(tracesAt(2), std::vector<std::string>{">BusWriteByte (Addr=16,Data=85)"});
  EXPECT_EQ(tracesAt(4).front(), ">48,16,85,199");
  EXPECT_EQ(tracesAt(4).back(), "<0,43");

  traces.clear();
  uint8_t data = 0;
  // The read returns the 85 written above, which the simulated controller kept for address 16.
  EXPECT_EQ(call(bexa(), kDispBusReadByte, 16, data), 0);
  EXPECT_EQ(data, 85);
  EXPECT_EQ(tracesAt(2),
            (std::vector<std::string>{">BusReadByte (Addr=16)", "<BusReadByte: Data=85"}));
}

TEST_F(BusCommandTest, CommsCheckEchoesWithTheAddend) {
  uint8_t in = 0;
  EXPECT_EQ(call(bexa(), kDispCommsCheck, 200, in), 0);
  // The echo adds the addend to the sent byte in eight bits, so the expected value is cast to
  // uint8_t to wrap the same way.
  EXPECT_EQ(in, static_cast<uint8_t>(200 + platform::kBusControllerEchoAddend));
  EXPECT_EQ(tracesAt(2).back(), "<CommsCheck: RetVal=" + std::to_string(in));
}

TEST_F(BusCommandTest, ControllerHoldsWhatWasSent) {
  EXPECT_EQ(call(bexa(), kDispBusSet12VSwitchable, true), 0);
  EXPECT_TRUE(controller.switchable12V());
  EXPECT_EQ(tracesAt(2), std::vector<std::string>{">BusSet12VSwitchable (On12V=1)"});
  EXPECT_EQ(call(bexa(), kDispEnableLEDs, false), 0);
  EXPECT_FALSE(controller.ledsOn());
  EXPECT_EQ(call(bexa(), kDispBusInitialise), 0);
  // Only the low three control lines are checked after BusInitialise.
  EXPECT_EQ(controller.controlLines() & 7, 6);
  EXPECT_EQ(controller.dataLines(), 0);
  EXPECT_EQ(controller.addressLines(), 0);
  EXPECT_EQ(call(bexa(), kDispBusResetModules), 0);
  EXPECT_EQ(controller.moduleResets(), 1);
}

TEST_F(BusCommandTest, ServiceRequestLineIsActiveLow) {
  struct Line : sim::BusDevice {
    bool held = false;
    uint8_t read(uint8_t) override { return 0; }
    void write(uint8_t, uint8_t) override {}
    bool serviceRequest() const override { return held; }
  } device;
  // The device attached to the simulated bus supplies the service-request line that the controller
  // reports.
  controller.bus().attach(0x80, &device);
  bool active = true;
  EXPECT_EQ(call(bexa(), kDispBusReadModuleSRQ, active), 0);
  // The line is active low: while the device does not hold it, the trace shows M.SRQ=1 and the
  // flag reads false.
  EXPECT_FALSE(active);
  EXPECT_EQ(tracesAt(2).back(), "<BusReadModuleSRQ: M.SRQ=1");
  device.held = true;
  EXPECT_EQ(call(bexa(), kDispBusReadModuleSRQ, active), 0);
  EXPECT_TRUE(active);
  // A failed read leaves the flag as it was.
  controller.cutLink(true);
  active = false;
  // The cut link gives error 21, and the out-parameter keeps the false set just before the call.
  EXPECT_EQ(call(bexa(), kDispBusReadModuleSRQ, active), 21);
  EXPECT_FALSE(active);
  // Detaching here stops the controller from keeping a pointer to this stack-local device.
  controller.bus().attach(0x80, nullptr);
}

TEST_F(BusCommandTest, BusInitialiseStopsAtTheFirstFailure) {
  // From the second frame on nothing is answered.
  int frames = 0;
  // The frame log counts frames. On the second one the controller starts dropping five replies, so
  // that command times out on its first try and on every retry.
  controller.setFrameLog([&](const std::string&) {
    if (++frames == 2) controller.dropReplies(5);
  });
  EXPECT_EQ(call(bexa(), kDispBusInitialise), 21);
  ASSERT_EQ(controller.frames().size(), 6u);  // one good frame, five attempts at the second
  // The last frame starts with 0x36, the LLSetDataLines command in the table above, so
  // BusInitialise sent nothing after the step that failed.
  EXPECT_EQ(static_cast<uint8_t>(controller.frames().back()[0]), 0x36);
  EXPECT_EQ(tracesAt(1).back(), "<BusInitialise - Error 21 (Comms Error: Timeout awaiting reply)");
  EXPECT_EQ(tracesAt(2), std::vector<std::string>{">BusInitialise"});
}

TEST_F(BusCommandTest, GarbageAndNoiseAroundRepliesLeaveTheLinkWorking) {
  struct Case {
    const char* name;
    std::function<void()> inject;
    int result;
  } cases[] = {
      {"checksum wrong once", [&] { controller.corruptReplyChecksums(1); }, 0},
      {"reply late once", [&] { controller.delayReplies(1, 150'000); }, 0},
      {"noise before", [&] { controller.addNoise(1, bytes({0x99}), ""); }, 0},
      {"noise after", [&] { controller.addNoise(1, "", bytes({0x77, 0x66})); }, 0},
      {"stray service request", [&] { controller.sendServiceRequest(); }, 0},
      {"every reply dropped", [&] { controller.dropReplies(5); }, 21},
      {"checksum always wrong", [&] { controller.corruptReplyChecksums(5); }, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each fault is armed just before one BusWriteByte. The two faults that last through all five
    // attempts give 21 for a timeout and 20 for a bad checksum.
    c.inject();
    EXPECT_EQ(call(bexa(), kDispBusWriteByte, 40, 1), c.result);
    // Virtual time moves 200 ms past the call, beyond the 150 ms delayed reply, so any late bytes
    // have arrived before the next transaction.
    clock.advanceUs(200'000);
    // The next transaction always works.
    uint8_t data = 0;
    EXPECT_EQ(call(bexa(), kDispBusReadByte, 40, data), 0);
    EXPECT_EQ(data, 1);
  }
}

TEST_F(BusCommandTest, DeviceVanishingMidTransaction) {
  // The device disappears under the open link, so the write retries, tracing the underlying error,
  // and ends with 21.
  controller.vanish();
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 21);
  EXPECT_EQ(tracesAt(3).front(), "//Retry due to Comms Error: Error retrieving DCB");
  // Reopening finds the device again.
  EXPECT_EQ(call(bexa(), kDispCommsClose), 0);
  // Closing and reopening attaches to the controller again, and the next write succeeds.
  EXPECT_EQ(call(bexa(), kDispCommsOpen), 0);
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
}

}  // namespace
}  // namespace bexa::test
