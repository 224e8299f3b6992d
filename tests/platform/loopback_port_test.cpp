// The in-process link: what the host writes reaches the device at once; what the device sends
// comes back through the loop, in order, at the time the device chose.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/loopback_port.h"

namespace platform {
namespace {

// A device that records what it was told and lets each test decide how it answers.
class ScriptedDevice : public LoopbackDevice {
 public:
  // Keeps the wire so tests can send and raise events from the device side, and logs the settings
  // in their text form, which the fixture expects to read back as "attached 9600,e,7,2".
  void attached(LoopbackWire& w, const SerialSettings& s) override {
    wire = &w;
    settings = s;
    log.push_back("attached " + s.text());
  }
  // Clears the wire after logging; tests that reset the port check that "detached" is the last log
  // entry.
  void detached() override {
    log.push_back("detached");
    wire = nullptr;
  }
  // depth rises before the onReceive hook runs and falls after it, so maxDepth above 1 would mean
  // the port called the device again while an earlier call was still inside it.
  void receivedFromHost(std::string_view bytes) override {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    log.push_back("got " + std::string(bytes));
    if (onReceive) onReceive(bytes);
    --depth;
  }

  LoopbackWire* wire = nullptr;
  SerialSettings settings;
  std::vector<std::string> log;
  std::function<void(std::string_view)> onReceive;
  int depth = 0;
  int maxDepth = 0;
};

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dereference assumes "9600,e,7,2" parses; the device is expected to see the same text
    // back, with parity in lower case.
    port = openLoopbackPort(loop, device, *SerialSettings::parse("9600,e,7,2"));
    // Each event is logged as "event@microseconds since t0". On a receive event the handler drains
    // the input at once, so the bytes are part of the line, as in "2@500 slowfast".
    port->setEventHandler([this](int event) {
      std::string line = std::to_string(event) + "@" + std::to_string(clock.nowUs() - t0);
      if (event == kEvReceive) line += " " + port->takeInput();
      events.push_back(line);
    });
  }

  // pumpUntil may return as soon as it has run something, so it is called again until the clock
  // reaches end; only then has the whole span passed.
  void pumpFor(int64_t us) {
    int64_t end = clock.nowUs() + us;
    while (clock.nowUs() < end) loop.pumpUntil(end);
  }

  // Members are built in declaration order: the loop needs the clock, and t0 reads it. They are
  // destroyed in reverse, so port goes before device and loop.
  VirtualClock clock;
  PollLoop loop{clock};
  const int64_t t0 = clock.nowUs();
  ScriptedDevice device;
  std::unique_ptr<SerialPort> port;
  std::vector<std::string> events;
};

TEST_F(LoopbackTest, DeviceSeesSettingsAndHostBytesAtOnce) {
  EXPECT_EQ(device.log, (std::vector<std::string>{"attached 9600,e,7,2"}));
  // The device sees the bytes before write returns, and an Error that tests false means the write
  // succeeded.
  EXPECT_FALSE(port->write("\x33\x86"));
  EXPECT_EQ(device.log.back(), "got \x33\x86");
  port.reset();
  EXPECT_EQ(device.log.back(), "detached");
}

TEST_F(LoopbackTest, RepliesArriveThroughTheLoopNeverInsideWrite) {
  // The reply is sent from inside receivedFromHost. The host's handler must not run during write;
  // it runs on the first pumpOnce, at time 0.
  device.onReceive = [&](std::string_view) { device.wire->sendToHost("ok"); };
  port->write("ping");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(loop.pumpOnce());
  EXPECT_EQ(events, std::vector<std::string>{"2@0 ok"});
}

TEST_F(LoopbackTest, LaterSendNeverOvertakesAnEarlierOne) {
  // Due times are 500, 0 and 700. "fast" cannot pass "slow", so both arrive in one receive event
  // at 500, and "last" follows at 700.
  device.wire->sendToHost("slow", 500);
  device.wire->sendToHost("fast", 0);  // held back behind "slow"
  device.wire->sendToHost("last", 700);
  pumpFor(1000);
  // "fast" was due with "slow", so the host's read of "slow" found it right behind.
  EXPECT_EQ(events, (std::vector<std::string>{"2@500 slowfast", "2@700 last"}));
}

TEST_F(LoopbackTest, ErrorEventsKeepTheirPlaceAmongBytes) {
  // The frame event has no delay but queues behind "a", so it fires at 100. The break's delay of
  // 50 is outrun by "b" ahead of it, so it fires at 200.
  device.wire->sendToHost("a", 100);
  device.wire->raiseEvent(kEvFrame);
  device.wire->sendToHost("b", 200);
  device.wire->raiseEvent(kEvBreak, 50);
  pumpFor(1000);
  EXPECT_EQ(events, (std::vector<std::string>{"2@100 a", "1004@100", "2@200 b", "1001@200"}));
}

TEST_F(LoopbackTest, HostThatOnlySleepsStillGetsDueBytesAndNeverTwice) {
  device.wire->sendToHost("one", 100);
  device.wire->sendToHost("two", 300);
  device.wire->raiseEvent(kEvOverrun, 0);  // queued behind "two"
  // takeInput reads the clock itself, so bytes become available without the loop running.
  EXPECT_EQ(port->takeInput(), "");
  clock.sleepMs(1);  // 1000 µs: both chunks are due, but nobody pumped
  EXPECT_EQ(port->takeInput(), "onetwo");
  EXPECT_EQ(port->takeInput(), "");
  // Pumping starts at 1000, so the overrun event, due at 300, is delivered at 1000. Its bytes were
  // already taken, so no receive event is logged.
  pumpFor(1000);
  // The bytes were taken already; only the event still travels.
  EXPECT_EQ(events, std::vector<std::string>{"1006@1000"});
}

TEST_F(LoopbackTest, TakeInputLeavesChunksThatAreNotDueYet) {
  device.wire->sendToHost("now", 0);
  device.wire->sendToHost("later", 500);
  // At 10 µs only "now" is due. "later" stays queued and is delivered by the loop at 500.
  clock.advanceUs(10);
  EXPECT_EQ(port->takeInput(), "now");
  pumpFor(1000);
  EXPECT_EQ(events, std::vector<std::string>{"2@500 later"});
}

TEST_F(LoopbackTest, WaitWithoutPumpingMovesVirtualTimeToTheNextChunk) {
  device.wire->raiseEvent(kEvFrame, 100);  // events do not end the wait
  device.wire->sendToHost("reply", 300);
  // The wait moves virtual time to 300, when "reply" is due. The frame event at 100 does not end
  // it.
  EXPECT_TRUE(port->waitReadable(t0 + 1000));
  EXPECT_EQ(clock.nowUs(), t0 + 300);
  // The bytes are still untaken, so the second wait returns at once and the clock stays at 300.
  EXPECT_TRUE(port->waitReadable(t0 + 1000));  // held: no time passes
  EXPECT_EQ(clock.nowUs(), t0 + 300);
  EXPECT_EQ(port->takeInput(), "reply");

  device.wire->sendToHost("too late", 5000);
  // A chunk due after the deadline makes the wait fail, with the clock left at the deadline, 1000.
  EXPECT_FALSE(port->waitReadable(t0 + 1000));
  EXPECT_EQ(clock.nowUs(), t0 + 1000);
  EXPECT_EQ(port->takeInput(), "");
  EXPECT_TRUE(events.empty());  // nothing ran the loop
}

TEST_F(LoopbackTest, VanishedDeviceIsReportedOnceAndWritesFail) {
  // "bye" was queued before the device vanished, so it still arrives at 100. After it comes a
  // single vanish event: the second vanish, the "ghost" bytes and the frame event produce nothing.
  device.wire->sendToHost("bye", 100);
  device.wire->vanish();
  device.wire->vanish();
  device.wire->sendToHost("ghost");
  device.wire->raiseEvent(kEvFrame);

  Error e = port->write("x");
  EXPECT_TRUE(e);
  EXPECT_NE(e.description.find("gone away"), std::string::npos);
  // The log still holds only the "attached" entry.
  EXPECT_EQ(device.log.size(), 1u);  // the write never reached the device
  pumpFor(1000);
  EXPECT_EQ(events, (std::vector<std::string>{"2@100 bye", "1011@100"}));
}

TEST_F(LoopbackTest, ClosingThePortDropsWhatWasStillOnTheWay) {
  device.wire->sendToHost("late", 500);
  port.reset();
  EXPECT_EQ(device.log.back(), "detached");
  // pumpUntil returns false because closing the port dropped the "late" chunk, so nothing was left
  // to run.
  EXPECT_FALSE(loop.pumpUntil(t0 + 10'000));
  EXPECT_TRUE(events.empty());
}

TEST_F(LoopbackTest, HandlerMayCloseThePort) {
  device.wire->sendToHost("a");
  device.wire->sendToHost("b");
  // The handler closes the port during its first call. Only one event is recorded, and the device
  // is detached.
  port->setEventHandler([&](int event) {
    events.push_back(std::to_string(event));
    port.reset();
  });
  pumpFor(10);
  EXPECT_EQ(events, std::vector<std::string>{"2"});
  EXPECT_EQ(device.log.back(), "detached");
}

TEST_F(LoopbackTest, WriteFromInsideTheDeviceWaitsItsTurn) {
  // A write that re-enters while the device still handles the previous one.
  device.onReceive = [&](std::string_view bytes) {
    // This write re-enters the port while the device is still inside receivedFromHost for "first".
    if (bytes == "first") port->write("second");
    device.log.push_back("end " + std::string(bytes));
  };
  port->write("first");
  // maxDepth of 1 and the log order show that "second" was delivered only after the call for
  // "first" had returned.
  EXPECT_EQ(device.maxDepth, 1);
  EXPECT_EQ(device.log, (std::vector<std::string>{"attached 9600,e,7,2", "got first", "end first",
                                                  "got second", "end second"}));
}

TEST(LoopbackLifetimeTest, PortMayOutliveItsLoop) {
  VirtualClock clock;
  ScriptedDevice device;
  auto loop = std::make_unique<PollLoop>(clock);
  auto port = openLoopbackPort(*loop, device, SerialSettings{});
  device.wire->sendToHost("pending", 100);
  // The loop is destroyed while the port still has a chunk queued on it.
  loop.reset();
  port.reset();  // must not touch the dead loop
  EXPECT_EQ(device.log.back(), "detached");
}

TEST(LoopbackLifetimeTest, PortMayOutliveItsDevice) {
  VirtualClock clock;
  PollLoop loop(clock);
  auto device = std::make_unique<ScriptedDevice>();
  auto port = openLoopbackPort(loop, *device, SerialSettings{});
  device.reset();
  // write returns a set Error here.
  EXPECT_TRUE(port->write("late"));  // the device has gone: a failed write, not a crash
  port.reset();
}

TEST(LoopbackAttachTest, DeviceMaySendFromAttached) {
  class Greeter : public LoopbackDevice {
    // This device sends during attached, before the host has even set a handler.
    void attached(LoopbackWire& w, const SerialSettings&) override { w.sendToHost("hello"); }
    void receivedFromHost(std::string_view) override {}
  } greeter;
  VirtualClock clock;
  PollLoop loop(clock);
  auto port = openLoopbackPort(loop, greeter, SerialSettings{});
  int received = 0;
  port->setEventHandler([&](int event) { received += event == kEvReceive; });
  // The greeting is delivered on the first pump as one receive event.
  loop.pumpOnce();
  EXPECT_EQ(received, 1);
  EXPECT_EQ(port->takeInput(), "hello");
  EXPECT_EQ(port->deviceName(), "loopback");
}

// The host never takes input, so the receive buffer has to drop bytes.
TEST_F(LoopbackTest, HostThatTakesNothingHoldsOnlyTheNewestBytes) {
  std::vector<int> seen;
  port->setEventHandler([&](int event) { seen.push_back(event); });
  std::string sent;
  for (int i = 0; i < 256; ++i) {
    // 256 chunks of 4096 bytes each, or 1,048,576 bytes in all. The letter cycles through a to z,
    // so bytes that were kept look different from bytes that were dropped.
    std::string chunk(4096, static_cast<char>('a' + i % 26));
    device.wire->sendToHost(chunk, 0);
    sent += chunk;
    pumpFor(1'000);
  }
  // A single chunk three times the buffer size is sent, followed by "end".
  device.wire->sendToHost(std::string(3 * kReceiveBufferBytes, 'z'), 0);  // more than fits at once
  sent += std::string(3 * kReceiveBufferBytes, 'z');
  device.wire->sendToHost("end", 0);
  sent += "end";
  pumpFor(1'000);
  EXPECT_NE(std::find(seen.begin(), seen.end(), kEvRxOver), seen.end());
  // The buffer keeps only the newest kReceiveBufferBytes of everything sent, and an overflow event
  // must have been raised.
  EXPECT_EQ(port->takeInput(), sent.substr(sent.size() - kReceiveBufferBytes));
}

}  // namespace
}  // namespace platform
