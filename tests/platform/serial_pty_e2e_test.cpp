// The termios port against real pseudo-terminals, on the real clock: the test holds the master
// end, the port opens the slave as it would open an adapter.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix_serial_port.h"

namespace platform {
namespace {

// Used as microseconds against the clock, and divided by 1000 it gives poll its timeout of 2000
// ms, so every wait in these tests is bounded by the same two seconds.
constexpr int64_t kPatienceUs = 2'000'000;  // generous: only a broken port ever waits this long

// Each test gets a fresh pseudo-terminal pair; `events` and `received` collect, in arrival order,
// whatever the port's handler is given while the loop is pumped.
class PtyTest : public ::testing::Test {
 protected:
  // The slave cannot be opened until grantpt and unlockpt succeed; ptsname then names the slave
  // device, which `open` hands to the port exactly as a real device path would be.
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slavePath = ptsname(master);
  }
  // The port is dropped before the master is closed; closeMaster tolerates a master that the test
  // has already closed.
  void TearDown() override {
    port.reset();
    closeMaster();
  }

  // Resetting to -1 makes a second call, from TearDown after a test's own closeMaster, do nothing
  // instead of closing a descriptor number that may have been reused.
  void closeMaster() {
    if (master >= 0) close(master);
    master = -1;
  }

  // The settings text is dereferenced unchecked, so it must parse; a failed ASSERT here ends only
  // this helper, and the test then goes on with a null port.
  void open(const std::string& settings = "115200,n,8,1") {
    Error err;
    port = openPosixSerialPort(loop, slavePath, *SerialSettings::parse(settings), &err);
    ASSERT_TRUE(port) << err.number << ": " << err.description;
    port->setEventHandler([this](int event) {
      events.push_back(event);
      if (event == kEvReceive) received += port->takeInput();
    });
  }

  // Pumps until `done` or the patience runs out.
  template <typename Done>
  bool pumpUntil(Done done) {
    // The deadline is fixed once, since loop.pumpUntil can return early after dispatching; the
    // final done() also counts a condition that became true right at the deadline.
    int64_t deadline = clock.nowUs() + kPatienceUs;
    while (!done() && clock.nowUs() < deadline) loop.pumpUntil(deadline);
    return done();
  }

  // Returns as soon as `want` bytes arrive, or earlier with a short string when poll times out or
  // read fails, so a mismatch shows up as a failed comparison rather than a hang.
  std::string readMaster(size_t want) {
    std::string got;
    while (got.size() < want) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, kPatienceUs / 1000) <= 0) break;
      char buf[256];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  RealClock clock;
  PollLoop loop{clock};
  int master = -1;
  std::string slavePath;
  std::unique_ptr<SerialPort> port;
  std::vector<int> events;
  std::string received;
};

// All 256 byte values go each way, so any translation or swallowing by terminal line settings
// would show up as a difference.
TEST_F(PtyTest, BytesTravelBothWaysUntouched) {
  open();
  EXPECT_EQ(port->deviceName(), slavePath);

  // Every byte value, including the ones a cooked terminal would eat or translate.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  ASSERT_EQ(write(master, all.data(), all.size()), static_cast<ssize_t>(all.size()));
  EXPECT_TRUE(pumpUntil([&] { return received.size() >= all.size(); }));
  EXPECT_EQ(received, all);

  // write returns an Error, which converts to false on success.
  EXPECT_FALSE(port->write(all));
  EXPECT_EQ(readMaster(all.size()), all);
  // A clean exchange raises nothing but receive events: no overrun, no full transmit queue, no
  // hang-up.
  for (int e : events) EXPECT_EQ(e, kEvReceive);
}

TEST_F(PtyTest, DeviceThatNeverStopsTalkingFillsOnlyABoundedBuffer) {
  open();
  port->setEventHandler([this](int event) { events.push_back(event); });  // takes nothing
  // The master is made non-blocking so that writes return short or fail with EAGAIN once the pty
  // is full, instead of blocking the test; the port only drains the slave while the loop is
  // pumped.
  ASSERT_EQ(fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK), 0);
  std::string sent;
  // The test keeps writing until 256 << 10 = 262144 bytes have gone in, 1 KiB at a time, with the
  // letter cycling 'a' to 'z' so that the held bytes can be located in `sent`.
  for (int i = 0; sent.size() < (size_t{256} << 10); ++i) {
    std::string chunk(1024, static_cast<char>('a' + i % 26));
    ssize_t n = write(master, chunk.data(), chunk.size());
    // Only the bytes the kernel accepted are recorded; a failed write (n == -1) adds nothing.
    if (n > 0) sent.append(chunk, 0, static_cast<size_t>(n));
    loop.pumpUntil(clock.nowUs() + 1'000);
  }
  const std::string held = port->takeInput();
  EXPECT_FALSE(held.empty());
  EXPECT_LE(held.size(), kReceiveBufferBytes);
  EXPECT_NE(sent.find(held), std::string::npos);  // newest bytes, in order
  // At least one overrun event must have been raised while the oldest bytes were dropped.
  EXPECT_NE(std::find(events.begin(), events.end(), kEvRxOver), events.end());
}

TEST_F(PtyTest, HostThatNeverPumpsCanWaitAndRead) {
  open();
  int64_t start = clock.nowUs();
  // With nothing sent, waitReadable returns false, and only after the full 20 000 us deadline has
  // passed.
  EXPECT_FALSE(port->waitReadable(start + 20'000));
  EXPECT_GE(clock.nowUs(), start + 20'000);

  ASSERT_EQ(write(master, "*IDN?", 5), 5);
  EXPECT_TRUE(port->waitReadable(clock.nowUs() + kPatienceUs));
  std::string got = port->takeInput();
  // The pty may hand the five bytes over in more than one read, so the test waits and takes again
  // until all of them are there.
  while (got.size() < 5 && port->waitReadable(clock.nowUs() + kPatienceUs))
    got += port->takeInput();
  EXPECT_EQ(got, "*IDN?");
  // Taken already: the loop has nothing left to report.
  EXPECT_FALSE(loop.pumpOnce());
  // The handler never ran, because waitReadable and takeInput took the data without any receive
  // event.
  EXPECT_TRUE(events.empty());
}

TEST_F(PtyTest, HangUpDuringAWaitEndsItAndIsReportedOnce) {
  open();
  // Closing the master hangs up the slave that the port holds.
  closeMaster();
  EXPECT_FALSE(port->waitReadable(clock.nowUs() + kPatienceUs));
  EXPECT_FALSE(port->waitReadable(clock.nowUs() + kPatienceUs));
  // The hang-up is delivered only by a pump: the first pump dispatches it, and the second finds
  // nothing, so two waits and two pumps yield a single event.
  EXPECT_TRUE(loop.pumpOnce());
  EXPECT_FALSE(loop.pumpOnce());
  EXPECT_EQ(events, std::vector<int>{kEvDcb});
}

TEST_F(PtyTest, IdlePortLetsThePumpSleepToItsDeadline) {
  open();
  int64_t start = clock.nowUs();
  // With no traffic, pumpUntil returns false only after sleeping to the deadline, instead of
  // returning early or spinning.
  EXPECT_FALSE(loop.pumpUntil(start + 20'000));
  EXPECT_GE(clock.nowUs(), start + 20'000);
  EXPECT_TRUE(events.empty());
}

TEST_F(PtyTest, SecondOpenOfTheSameDeviceIsRefused) {
  open();
  Error err;
  // While the first port is open, even the default settings are refused with kErrPortAlreadyOpen.
  EXPECT_FALSE(openPosixSerialPort(loop, slavePath, SerialSettings{}, &err));
  EXPECT_EQ(err.number, kErrPortAlreadyOpen);
  EXPECT_NE(err.description.find("in use"), std::string::npos) << err.description;

  port.reset();
  auto again = openPosixSerialPort(loop, slavePath, SerialSettings{}, &err);
  EXPECT_TRUE(again) << err.description;
  // A successful open leaves `err` reporting no error, so the earlier failure does not linger in
  // it.
  EXPECT_FALSE(err);
}

TEST_F(PtyTest, ClosedMasterIsReportedOnceAndTheLoopGoesQuiet) {
  open();
  ASSERT_EQ(write(master, "hi", 2), 2);
  ASSERT_TRUE(pumpUntil([&] { return received == "hi"; }));
  // Cleared so that only the events following the hang-up are compared.
  events.clear();

  closeMaster();
  ASSERT_TRUE(pumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<int>{kEvDcb});

  // A hung-up descriptor is always "ready"; were it still watched, each pump would run at once.
  int64_t start = clock.nowUs();
  int pumps = 0;
  // Every pumpUntil here must sleep to the 30 ms deadline with nothing to dispatch; reaching 100
  // pumps in that window fails the test.
  while (clock.nowUs() < start + 30'000) {
    EXPECT_FALSE(loop.pumpUntil(start + 30'000));
    ASSERT_LT(++pumps, 100);
  }
  EXPECT_EQ(events, std::vector<int>{kEvDcb});

  // Writing after the hang-up fails with EIO instead of raising a signal or succeeding.
  Error err = port->write("x");
  EXPECT_EQ(err.number, EIO);
  EXPECT_NE(err.description.find("gone away"), std::string::npos);
}

TEST_F(PtyTest, HandlerMayCloseThePortOnHangUp) {
  open();
  port->setEventHandler([this](int event) {
    events.push_back(event);
    // The port is destroyed from inside its own event handler, so dispatch must not touch the port
    // after the handler returns.
    port.reset();
  });
  closeMaster();
  ASSERT_TRUE(pumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<int>{kEvDcb});
  EXPECT_FALSE(port);
}

TEST_F(PtyTest, FullTransmitQueueFailsTheWriteAndRaisesTheEvent) {
  open();
  // Nobody reads the master: the queue fills and stays full.
  std::string block(64 * 1024, 'x');
  Error err;
  // At most 64 blocks of 64 KiB (4 MiB) are written, and the loop stops at the first error.
  for (int i = 0; i < 64 && !err; ++i) err = port->write(block);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.description, "Transmit buffer full");
  EXPECT_TRUE(pumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<int>{kEvTxFull});
}

TEST_F(PtyTest, OpenFailuresCarryTheSystemsText) {
  Error err;
  // A missing path reports ENOENT with the system's own message text.
  EXPECT_FALSE(openPosixSerialPort(loop, "/dev/tavix-no-such-port", SerialSettings{}, &err));
  EXPECT_EQ(err.number, ENOENT);
  EXPECT_EQ(err.description, "No such file or directory");

  // mkstemp replaces the XXXXXX and creates a regular file, which exists but cannot take terminal
  // settings, so the open fails with ENOTTY.
  char file[] = "/tmp/tavix-not-a-tty-XXXXXX";
  int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(openPosixSerialPort(loop, file, SerialSettings{}, &err));
  EXPECT_EQ(err.number, ENOTTY);
  EXPECT_NE(err.description.find("not a serial device"), std::string::npos) << err.description;
  unlink(file);
}

TEST_F(PtyTest, EverySettingTheTextAllowsIsAccepted) {
  // Each text is opened and closed before the next, since a second open of the same slave would be
  // refused.
  for (const char* s : {"9600,e,7,1", "300,o,5,1.5", "57600,m,8,2", "4000000,s,6,1"}) {
    SCOPED_TRACE(s);
    open(s);
    port.reset();
  }
}

}  // namespace
}  // namespace platform
