// The reply state machine, retries and the service-request byte, against a device that answers
// each frame with exactly the bytes a case names.
#include <gtest/gtest.h>

#include "bexa_fixture.h"
#include "buslink/frame.h"
#include "buslink/serial_link.h"
#include "buslink/thread_state.h"
#include "tests/support/member_calls.h"

namespace bexa::test {

using ::tavix::test::call;
namespace {

class LinkTest : public BexaFixture {
 protected:
  void SetUp() override { open(2); }
};

TEST_F(LinkTest, ReplyShapesAndAttempts) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    int result;
    size_t frames;
  } cases[] = {
      {"ok first time", {bytes({0x00, 0x2B})}, 0, 1},
      {"wrong checksum every time", std::vector<std::string>(5, bytes({0x00, 0x2C})), 20, 5},
      {"service request before the status", {bytes({0x41, 0x00, 0x2B})}, 0, 1},
      {"controller's own error", std::vector<std::string>(5, bytes({0x05})), 5, 5},
      {"invalid status", std::vector<std::string>(5, bytes({0x07})), 22, 5},
      {"bad checksum then good", {bytes({0x00, 0x2C}), bytes({0x00, 0x2B})}, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.frames.clear();
    scripted.replies.assign(c.replies.begin(), c.replies.end());
    clock.advanceUs(1'000'000);  // leftovers of the previous case grow stale
    EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), c.result);
    EXPECT_EQ(scripted.frames.size(), c.frames);
    EXPECT_EQ(serviceRequests, 0);
  }
}

TEST_F(LinkTest, SilentLinkTimesOutAfterFiveAttempts) {
  int64_t start = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 21);
  EXPECT_EQ(scripted.frames.size(), 5u);
  // Five 100 ms byte limits and four 200 ms pauses, each ending on the first tick past it.
  EXPECT_NEAR(elapsedMs(start), 5 * 101 + 4 * 201, 5);
  auto retries = tracesAt(3);
  ASSERT_EQ(retries.size(), 4u);
  for (const auto& r : retries) EXPECT_EQ(r, "//Retry due to Comms Error: Timeout awaiting reply");
  EXPECT_EQ(tracesAt(1).back(), "<BusWriteByte - Error 21 (Comms Error: Timeout awaiting reply)");
}

TEST_F(LinkTest, ByteLimitRunsPerByte) {
  // Each byte arrives 90 ms after the one before: slow, but never 100 ms late.
  scripted.replies.assign({bytes({0x00})});
  uint8_t data = 0;
  loop.callAt(clock.nowUs() + 90'000, [&] { scripted.wire()->sendToHost(bytes({0x2A}), 0); });
  loop.callAt(clock.nowUs() + 180'000, [&] { scripted.wire()->sendToHost(bytes({0xE1}), 0); });
  EXPECT_EQ(call(bexa(), kDispBusReadByte, 5, data), 0);
  EXPECT_EQ(data, 42);
}

TEST_F(LinkTest, LoneServiceRequestWhileIdleRaisesOneNotice) {
  scripted.wire()->sendToHost(bytes({0x41}), 0);
  loop.pumpUntil(clock.nowUs() + 10'000);
  EXPECT_EQ(serviceRequests, 1);
  EXPECT_EQ(tracesAt(3), std::vector<std::string>{"<NotifySRQ"});
}

TEST_F(LinkTest, ServiceRequestAfterTheReplyIsRaisedWhenTheWaitEnds) {
  scripted.replies.assign({bytes({0x00, 0x2B, 0x41})});
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
  EXPECT_EQ(serviceRequests, 1);
}

TEST_F(LinkTest, HandlerCallsDuringATransactionDoNotDisturbIt) {
  // The service request follows a data reply; the handler reads another register before the
  // first read has handed its data back.
  std::string second = bytes({0x00, 0x07});
  second += static_cast<char>(computeFrameChecksum(second));
  scripted.replies.assign({bytes({0x00, 0x2A, 0xE1, 0x41}), second});
  uint8_t inner = 0;
  int innerResult = -1;
  control->subscribe([&](const automation::EventInfo& e, automation::Args&) {
    if (e.name == "OnMSRQ") innerResult = call(bexa(), kDispBusReadByte, 6, inner);
  });
  uint8_t data = 0;
  EXPECT_EQ(call(bexa(), kDispBusReadByte, 5, data), 0);
  EXPECT_EQ(data, 42);
  EXPECT_EQ(innerResult, 0);
  EXPECT_EQ(inner, 7);
}

TEST_F(LinkTest, HostsLastCallsTakeOverFromAnAbandonedTransaction) {
  // A handler runs while a write waits for its reply. Normally its own bus call is refused; once
  // the host has abandoned the calls below (its display went away and the process ends after the
  // handler), the call reads off the reply still due and then runs, and the write below, should
  // it ever resume, answers that it lost the link instead of reading the handler's reply.
  for (bool abandoned : {false, true}) {
    SCOPED_TRACE(abandoned ? "abandoned" : "not abandoned");
    scripted.frames.clear();
    scripted.replies.assign({std::string(), bytes({0x00, 0x2B})});
    clock.advanceUs(1'000'000);
    int innerResult = -1;
    size_t framesBeforeInner = 0;
    loop.callAt(clock.nowUs() + 10'000, [&] {
      if (abandoned) loop.abandonCallsBelow();
      framesBeforeInner = scripted.frames.size();
      innerResult = call(bexa(), kDispBusWriteByte, 17, 1);
    });
    loop.callAt(clock.nowUs() + 30'000,
                [&] { scripted.wire()->sendToHost(bytes({0x00, 0x2B}), 0); });
    const int outer = call(bexa(), kDispBusWriteByte, 16, 85);
    EXPECT_EQ(framesBeforeInner, 1u);
    if (abandoned) {
      EXPECT_EQ(innerResult, 0);
      EXPECT_EQ(outer, 23);
      ASSERT_EQ(scripted.frames.size(), 2u);  // the write's frame and the handler's, no retry
      EXPECT_EQ(scripted.frames[1].substr(1, 2), bytes({17, 1}));
    } else {
      EXPECT_EQ(innerResult, 23);
      EXPECT_EQ(outer, 0);
      EXPECT_EQ(scripted.frames.size(), 1u);
    }
  }
}

TEST_F(LinkTest, DeviceThatNeverStopsTalkingIsHeldToABoundedBuffer) {
  // A megabyte of junk while idle, in pieces as a port delivers them.
  const std::string junk(4096, 'x');
  for (int i = 0; i < 256; ++i) {
    scripted.wire()->sendToHost(junk, 0);
    loop.pumpUntil(clock.nowUs() + 4'000);
  }
  EXPECT_LE(threadState().link.receiveBuffer.capacity(), 2 * platform::kReceiveBufferBytes);
  EXPECT_EQ(serviceRequests, 0);

  // Quiet again: a service request and the next transaction work as ever.
  clock.advanceUs(150'000);
  scripted.wire()->sendToHost(bytes({0x41}), 0);
  loop.pumpUntil(clock.nowUs() + 1'000);
  EXPECT_EQ(serviceRequests, 1);
  scripted.replies.assign({bytes({0x00, 0x2B})});
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
  EXPECT_EQ(scripted.frames.size(), 1u);
}

TEST_F(LinkTest, StaleBytesAreNotReadAsTheReply) {
  scripted.wire()->sendToHost(bytes({0x00, 0x2B}), 0);  // arrives while idle: a stray reply
  loop.pumpUntil(clock.nowUs() + 1'000);
  clock.advanceUs(150'000);
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 21);  // nothing is answered now
}

TEST_F(LinkTest, SerialErrorWhileIdleFailsOnlyTheFirstAttempt) {
  scripted.wire()->raiseEvent(platform::kEvFrame, 0);
  loop.pumpUntil(clock.nowUs() + 1'000);
  // The first attempt ends before its reply arrives; that reply is stale by the second.
  scripted.replies.assign({bytes({0x00, 0x2B}), bytes({0x00, 0x2B})});
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 0);
  EXPECT_EQ(scripted.frames.size(), 2u);
  EXPECT_EQ(tracesAt(3), std::vector<std::string>{"//Retry due to Comms Error: Framing"});
}

TEST_F(LinkTest, SerialErrorEventsMapToTheirCodes) {
  struct Case {
    int event;
    int code;
  } cases[] = {{platform::kEvFrame, 11},   {platform::kEvRxParity, 12}, {platform::kEvOverrun, 13},
               {platform::kEvRxOver, 14},  {platform::kEvTxFull, 15},   {platform::kEvDcb, 16},
               {platform::kEvBreak, 17}};
  for (const auto& c : cases) {
    for (int i = 0; i < 5; ++i) scripted.wire()->raiseEvent(c.event, 0);
    // One pending error per attempt: raise it again before each one.
    scripted.frames.clear();
    int attempts = 0;
    uint64_t sub = control->subscribe([&](const automation::EventInfo& e, automation::Args& a) {
      if (e.name == "OnDebug" && a[2].asStr().rfind("//Retry", 0) == 0) {
        ++attempts;
        scripted.wire()->raiseEvent(c.event, 0);
      }
    });
    loop.pumpUntil(clock.nowUs() + 1'000);
    EXPECT_EQ(call(bexa(), kDispBusWriteByte, 1, 2), c.code) << c.event;
    control->unsubscribe(sub);
    EXPECT_EQ(attempts, 4);
  }
}

TEST_F(LinkTest, TransactionOnAClosedPortTimesOut) {
  call(bexa(), kDispCommsClose);
  traces.clear();
  int64_t start = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 21);
  EXPECT_NEAR(elapsedMs(start), 1309, 5);
  auto failures = tracesAt(1);
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.front().rfind("Error Sending bytes to Bexa. Error ", 0), 0u);
}

TEST_F(LinkTest, TickWrapDoesNotStretchOrCutTheWait) {
  clock.setTickOffsetMs(int64_t{UINT32_MAX} - clock.nowUs() / 1000 - 50);
  int64_t start = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispBusWriteByte, 16, 85), 21);
  EXPECT_NEAR(elapsedMs(start), 1309, 5);
}

}  // namespace
}  // namespace bexa::test
