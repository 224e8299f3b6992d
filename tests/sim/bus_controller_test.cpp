/*
 * Drives the simulated bus controller through the fixture that catches every output with its
 * delay, covering the checksum, the command table, commands that set controller state, framing
 * across and within chunks, the inter-byte timeout, the frame record and log, service-request
 * bytes and injected faults. Each test feeds bytes with send() and compares the bytes answered.
 * State is read back through controller() and bus(). The fixture's controller persists across
 * every send() in one test, so cases within a test build on one another.
 */
#include "sim/bus_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/frame_checksum.h"
#include "tests/sim/bus_controller_fixture.h"
#include "tests/sim/fake_bus_device.h"

namespace sim {
namespace {

using test::BusControllerTest;
using test::bytes;
using test::FakeBusDevice;
using test::framed;
using test::ok;

// These values pin the checksum: the empty input gives 42, and a single 0x00 gives 0x2B, which is
// why ok() (0x00, 0x2B) is a one-byte status frame carrying its own checksum.
TEST(FrameChecksumTest, MatchesTheWorkedValues) {
  EXPECT_EQ(frameChecksum(""), 42);
  EXPECT_EQ(frameChecksum(bytes({0x00})), 0x2B);
  EXPECT_EQ(frameChecksum(bytes({0x33})), 0x86);
  EXPECT_EQ(frameChecksum(bytes({0x30, 0x10, 0x55})), 0xC7);
  EXPECT_EQ(frameChecksum(bytes({0x00, 0x2A})), 0xE1);
  EXPECT_EQ(frameChecksum(bytes({0x29, 0x03, 0x08, 0xA5, 0x01})), 0x19);
}

// frame holds the raw bytes to feed, its own checksum byte included, so bad-checksum and short
// unknown-command rows can be written as they stand; reply is the exact byte sequence expected
// back.
struct FrameCase {
  const char* name;
  std::vector<int> frame;
  std::vector<int> reply;
};

// Rows run in order on one controller: register 0x05 is preloaded for the read row, and the comms
// check adds 0x35 to its byte, so 0x10 gives 0x45 and 0xF0 gives 0x125, which wraps to 0x25. SPI
// receive returns the 0xA5 sent just before, and SPI data in returns the 0x5A from the row above
// it. Error replies are single bytes with no checksum: 0x03 for a bad checksum and 0x05 for an
// unknown command.
TEST_F(BusControllerTest, AnswersEachFrameAsTheCommandTableSays) {
  bus().write(0x05, 0x2A);
  const FrameCase cases[] = {
      {"bus write", {0x30, 0x10, 0x55, 0xC7}, {0x00, 0x2B}},
      {"bus read", {0x31, 0x05, 0x50}, {0x00, 0x2A, 0xE1}},
      {"comms check echoes with the addend", {0x22, 0x10, 0xDF}, {0x00, 0x45, 0xE7}},
      {"comms check wraps at 256", {0x22, 0xF0, 0x9F}, {0x00, 0x25, 0xA7}},
      {"service request line idle reads high", {0x32, 0x4D}, {0x00, 0x01, 0x9F}},
      {"reset modules", {0x33, 0x86}, {0x00, 0x2B}},
      {"spi send", {0x29, 0x03, 0x08, 0xA5, 0x01, 0x19}, {0x00, 0x2B}},
      {"spi receive returns what was sent", {0x2A, 0x03, 0x08, 0x01, 0x20}, {0x00, 0xA5, 0xA7}},
      {"spi data out", {0x2C, 0x5A, 0x0D}, {0x00, 0x2B}},
      {"spi data in mirrors data out", {0x2D, 0x30}, {0x00, 0x5A, 0x41}},
      {"bad checksum", {0x30, 0x10, 0x55, 0xC8}, {0x03}},
      {"unknown command", {0x40, 0x00}, {0x05}},
      {"unknown command below the table", {0x20}, {0x05}},
  };
  // The row name is streamed into the failure message so a mismatch names its case.
  for (const FrameCase& c : cases) {
    EXPECT_EQ(send(bytes(c.frame)), bytes(c.reply)) << c.name;
  }
  // The bus write row left 0x55 at 0x10, and only the one reset row was counted, since the
  // bad-checksum write did nothing.
  EXPECT_EQ(bus().read(0x10), 0x55);
  EXPECT_EQ(controller().moduleResets(), 1);
}

// Every frame goes through framed() so its checksum is right and only the command's effect is
// tested.
TEST_F(BusControllerTest, CommandsSetTheControllersState) {
  EXPECT_EQ(send(framed({0x23, 2})), ok());
  EXPECT_EQ(controller().busTimingCode(), 2);

  send(framed({0x25}));
  EXPECT_FALSE(controller().ledsOn());
  send(framed({0x24}));
  EXPECT_TRUE(controller().ledsOn());

  send(framed({0x26, 1}));
  EXPECT_TRUE(controller().switchable12V());
  send(framed({0x26, 0}));
  EXPECT_FALSE(controller().switchable12V());

  // Only the lines selected by the mask change.
  send(framed({0x35, 0xFF, 0xF0}));
  // Mask 0x07 with value 0x06: the earlier 0xF0 keeps its upper bits, and the low three become
  // 110, so 0xF0 becomes 0xF6.
  send(framed({0x35, 0x07, 0x06}));
  EXPECT_EQ(controller().controlLines(), 0xF6);
  send(framed({0x36, 0x81}));
  send(framed({0x37, 0x42}));
  EXPECT_EQ(controller().dataLines(), 0x81);
  EXPECT_EQ(controller().addressLines(), 0x42);

  send(framed({0x34}));
  EXPECT_EQ(controller().strobes(), 1);

  send(framed({0x27, 0x13}));
  send(framed({0x2B, 0x04}));
  send(framed({0x2E, 1}));
  send(framed({0x2F, 1}));
  EXPECT_EQ(controller().spiConfig(), 0x13);
  EXPECT_EQ(controller().spiAddress(), 0x04);
  EXPECT_TRUE(controller().spiClock());
  EXPECT_TRUE(controller().spiLatch());
  // Command 0x28 clears the SPI clock and latch but leaves the SPI configuration as it was.
  EXPECT_EQ(send(framed({0x28})), ok());
  EXPECT_FALSE(controller().spiClock());
  EXPECT_FALSE(controller().spiLatch());
  EXPECT_EQ(controller().spiConfig(), 0x13);

  EXPECT_EQ(send(framed({0x21})), ok());
}

// Each reset frame reaches the attached board and is counted by the controller as well, so the two
// counts agree.
TEST_F(BusControllerTest, ModuleResetReachesTheBoards) {
  FakeBusDevice board;
  bus().attach(0x40, &board);
  send(framed({0x33}));
  send(framed({0x33}));
  EXPECT_EQ(board.resets, 2);
  EXPECT_EQ(controller().moduleResets(), 2);
}

// Writes to 254 and 255 only hold two parameters. The write to 253 sends its value as a broadcast
// command with them, once, to listeners and attached boards alike.
TEST_F(BusControllerTest, CommonRegisterWritesReachEveryBoard) {
  FakeBusDevice listener, attached;
  bus().addListener(&listener);
  bus().attach(0x48, &attached);
  send(framed({0x30, 254, 131}));
  send(framed({0x30, 255, 55}));
  EXPECT_EQ(send(framed({0x30, 253, 0xFB})), ok());
  const std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> expected = {{0xFB, 131, 55}};
  EXPECT_EQ(listener.broadcasts, expected);
  EXPECT_EQ(attached.broadcasts, expected);
}

// A frame spread over three chunks answers only when its checksum byte arrives.
TEST_F(BusControllerTest, FramesMaySplitOrShareAChunk) {
  EXPECT_EQ(send(bytes({0x30})), "");
  EXPECT_EQ(send(bytes({0x10, 0x55})), "");
  EXPECT_EQ(send(bytes({0xC7})), ok());
  EXPECT_EQ(bus().read(0x10), 0x55);

  bus().write(0x05, 0x2A);
  // This one chunk holds a reset, a read of 0x05 and the first byte of a write. Both complete
  // frames are answered in order, and the trailing 0x30 waits.
  EXPECT_EQ(send(bytes({0x33, 0x86, 0x31, 0x05, 0x50, 0x30})), ok() + bytes({0x00, 0x2A, 0xE1}));
  EXPECT_EQ(send(bytes({0x20, 0x01, 0xCB})), ok());  // the rest of the frame begun above
  EXPECT_EQ(bus().read(0x20), 0x01);
}

// After the unknown 0x99, the reset frame later in the same chunk is never run, so the count stays
// at one.
TEST_F(BusControllerTest, UnknownCommandDiscardsTheRestOfItsChunk) {
  EXPECT_EQ(send(bytes({0x33, 0x86, 0x99, 0x33, 0x86})), ok() + bytes({0x05}));
  EXPECT_EQ(controller().moduleResets(), 1);
  EXPECT_EQ(send(bytes({0x33, 0x86})), ok());  // the next chunk is framed afresh
}

// A 20 000 us pause between bytes is accepted, but 20 001 us drops the partial frame. The 0x04
// timeout byte goes out before the reply to the new frame.
TEST_F(BusControllerTest, StalledFrameIsDroppedWithATimeoutWhenTheNextByteComes) {
  send(bytes({0x30, 0x10}));
  clock().advanceUs(20'000);
  EXPECT_EQ(send(bytes({0x55, 0xC7})), ok());  // 20 ms is still in time

  send(bytes({0x30, 0x10}));
  clock().advanceUs(20'001);
  EXPECT_EQ(send(bytes({0x33, 0x86})), bytes({0x04}) + ok());
  EXPECT_EQ(controller().moduleResets(), 1);
  // Recorded are the completed write and the reset. The abandoned bytes are not kept.
  EXPECT_EQ(controller().frames().size(), 2u);  // the abandoned frame is no frame
}

// The log gets one decimal, comma-separated line per complete frame, bad checksum included, so
// 0x30 0x10 0x55 0xC7 gives "48,16,85,199". The incomplete frame is neither logged nor recorded.
TEST_F(BusControllerTest, FrameLogKeepsEveryCompleteFrameAndWritesDecimalLines) {
  std::vector<std::string> lines;
  controller().setFrameLog([&](const std::string& line) { lines.push_back(line); });
  send(bytes({0x30, 0x10, 0x55, 0xC7}));
  send(bytes({0x30, 0x10, 0x55, 0x00}));
  send(bytes({0x30, 0x10}));  // incomplete

  EXPECT_EQ(lines, (std::vector<std::string>{"48,16,85,199", "48,16,85,0"}));
  EXPECT_EQ(controller().frames(), (std::vector<std::string>{bytes({0x30, 0x10, 0x55, 0xC7}),
                                                             bytes({0x30, 0x10, 0x55, 0x00})}));
  controller().clearFrames();
  EXPECT_TRUE(controller().frames().empty());
}

// ---- service request ------------------------------------------------------------------------

TEST_F(BusControllerTest, BoardRaisingItsRequestGetsOneServiceRequestByteAfterTheReply) {
  // With no request held, 0x32 reads 0x01. A rising request adds one 0x41 after the next reply,
  // while a held request only reads 0x00 on 0x32. Releasing and raising it again gives a fresh
  // 0x41.
  FakeBusDevice board;
  bus().attach(0x40, &board);
  EXPECT_EQ(send(framed({0x32})), bytes({0x00, 0x01, 0x9F}));

  board.srq = true;
  EXPECT_EQ(send(framed({0x31, 0x40})), bytes({0x00, 0x00, 0x2D, 0x41}));
  EXPECT_EQ(send(framed({0x32})), bytes({0x00, 0x00, 0x2D}));  // still held: no second byte

  board.srq = false;
  send(framed({0x31, 0x40}));
  board.srq = true;
  EXPECT_EQ(send(framed({0x31, 0x40})), bytes({0x00, 0x00, 0x2D, 0x41}));
}

// An unasked service request is a single 0x41 output carrying the delay given.
TEST_F(BusControllerTest, ServiceRequestCanBeSentUnasked) {
  controller().sendServiceRequest(500);
  ASSERT_EQ(output().size(), 1u);
  EXPECT_EQ(output()[0].bytes, bytes({0x41}));
  EXPECT_EQ(output()[0].delayUs, 500);
}

// ---- faults -----------------------------------------------------------------------------------

TEST_F(BusControllerTest, DroppedRepliesAreNotSentAndCountDown) {
  // The count applies to whole replies: two are swallowed, the third goes out, and all three
  // resets are still carried out.
  controller().dropReplies(2);
  EXPECT_EQ(send(framed({0x33})), "");
  EXPECT_EQ(send(framed({0x33})), "");
  EXPECT_EQ(send(framed({0x33})), ok());
  EXPECT_EQ(controller().moduleResets(), 3);  // dropped replies, commands carried out
}

// Only the next reply is corrupted, its checksum going from 0x2B to 0x2C.
TEST_F(BusControllerTest, CorruptedRepliesCarryAChecksumOneTooHigh) {
  controller().corruptReplyChecksums(1);
  EXPECT_EQ(send(framed({0x33})), bytes({0x00, 0x2C}));
  EXPECT_EQ(send(framed({0x33})), ok());
}

// The delay applies to one reply only. The second leaves with zero delay.
TEST_F(BusControllerTest, DelayedRepliesLeaveLate) {
  controller().delayReplies(1, 150'000);
  send(framed({0x33}));
  send(framed({0x33}));
  ASSERT_EQ(output().size(), 2u);
  EXPECT_EQ(output()[0].delayUs, 150'000);
  EXPECT_EQ(output()[1].delayUs, 0);
}

// Prefix and suffix bytes wrap one reply and are not part of its checksum.
TEST_F(BusControllerTest, NoiseSurroundsTheNextReplies) {
  controller().addNoise(1, bytes({0x7F}), bytes({0x41, 0x99}));
  EXPECT_EQ(send(framed({0x33})), bytes({0x7F, 0x00, 0x2B, 0x41, 0x99}));
  EXPECT_EQ(send(framed({0x33})), ok());
}

// With the link cut, no reply, no unknown-command byte and no service request leave. The reset
// frame is still recorded, but the lone 0x99 is not a frame.
TEST_F(BusControllerTest, CutLinkAnswersNothingButStillLogsFrames) {
  FakeBusDevice board;
  bus().attach(0x40, &board);
  board.srq = true;
  controller().cutLink(true);
  EXPECT_EQ(send(framed({0x33})), "");
  EXPECT_EQ(send(bytes({0x99})), "");
  controller().sendServiceRequest();
  EXPECT_TRUE(output().empty());
  EXPECT_EQ(controller().frames().size(), 1u);

  controller().cutLink(false);
  EXPECT_EQ(send(framed({0x33})), ok());
}

// Two 10-bit characters at 9600 baud are 20 / 9600 s, about 2083.3 us, recorded as 2083. An added
// reply delay of 1000 then gives 3083.
TEST_F(BusControllerTest, WireTimingDelaysRepliesByTheirTimeOnTheLine) {
  controller().setWireTiming(true);
  controller().setBaud(9600);
  send(framed({0x33}));
  ASSERT_EQ(output().size(), 1u);
  EXPECT_EQ(output()[0].delayUs, 2083);  // two 10-bit characters at 9600 baud

  controller().delayReplies(1, 1000);
  send(framed({0x33}));
  EXPECT_EQ(output()[1].delayUs, 3083);
}

TEST_F(BusControllerTest, VanishCallsTheTransportsHandler) {
  int vanished = 0;
  controller().setVanishHandler([&] { ++vanished; });
  controller().vanish();
  EXPECT_EQ(vanished, 1);
}

// With three times the default sent, the record holds between one and two times the limit, and the
// newest frame is last.
TEST_F(BusControllerTest, FramesAreKeptOnlyUpToTheRecordLimit) {
  // By default: any one test's exchange, and never everything a long run received.
  for (size_t i = 0; i < 3 * kDefaultRecordLimit; ++i)
    send(framed({0x22, static_cast<int>(i % 256)}));
  EXPECT_GE(controller().frames().size(), kDefaultRecordLimit);
  EXPECT_LE(controller().frames().size(), 2 * kDefaultRecordLimit);
  EXPECT_EQ(controller().frames().back(), framed({0x22, (3 * kDefaultRecordLimit - 1) % 256}));

  // With a limit of 3, the record never passes 6 entries, and its last three are the three newest
  // frames.
  controller().setFrameRecordLimit(3);
  std::vector<std::string> newest;
  for (int i = 0; i < 10; ++i) {
    send(framed({0x22, i}));
    newest.push_back(framed({0x22, i}));
    EXPECT_LE(controller().frames().size(), 6u);
  }
  std::vector<std::string> tail(controller().frames().end() - 3, controller().frames().end());
  EXPECT_EQ(tail, std::vector<std::string>(newest.end() - 3, newest.end()));

  // Nothing kept at all; the log still hears every frame.
  std::vector<std::string> logged;
  controller().setFrameLog([&](const std::string& line) { logged.push_back(line); });
  // A limit of zero keeps nothing, but the log still hears the frame: 0x22, 1 and its checksum 49.
  controller().setFrameRecordLimit(0);
  send(framed({0x22, 1}));
  EXPECT_TRUE(controller().frames().empty());
  EXPECT_EQ(logged, std::vector<std::string>{"34,1,49"});
}

}  // namespace
}  // namespace sim
