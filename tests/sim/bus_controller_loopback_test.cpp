// The bus controller behind an in-process serial port: what a host on the loopback sees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/loopback_port.h"
#include "sim/bus_controller.h"
#include "tests/sim/bus_controller_fixture.h"
#include "tests/sim/fake_bus_device.h"

namespace sim {
namespace {

using test::bytes;
using test::framed;
using test::ok;

// Runs the controller behind a loopback port on a poll loop with virtual time. Every port event is
// recorded, and each receive event takes the waiting input along with the virtual time it arrived.
class BusControllerLoopbackTest : public ::testing::Test {
 protected:
  BusControllerLoopbackTest() {
    // Members are built in declaration order, so settings_, clock_, loop_ and controller_ all
    // exist before the port is opened here.
    port_ = platform::openLoopbackPort(loop_, controller_, settings_);
    port_->setEventHandler([this](int event) {
      events_.push_back(event);
      if (event == platform::kEvReceive) {
        // Taking the input inside the handler stamps each batch with the time it reached the host.
        arrivals_.push_back({port_->takeInput(), clock_.nowUs()});
      }
    });
  }

  // Pumps until the virtual clock reaches the deadline, then runs one more pass so work that comes
  // due at the deadline itself is delivered.
  void pumpForUs(int64_t us) {
    const int64_t deadline = clock_.nowUs() + us;
    while (clock_.nowUs() < deadline) loop_.pumpUntil(deadline);
    loop_.pumpOnce();
  }

  // Joins all arrivals, however the port split them into batches.
  std::string received() const {
    std::string all;
    for (const Arrival& a : arrivals_) all += a.bytes;
    return all;
  }

  struct Arrival {
    std::string bytes;
    int64_t atUs;
  };

  platform::SerialSettings settings_;
  platform::VirtualClock clock_;
  platform::PollLoop loop_{clock_};
  BusController controller_{clock_};
  std::unique_ptr<platform::SerialPort> port_;
  std::vector<int> events_;
  std::vector<Arrival> arrivals_;
};

// write returns false when it succeeds. The reply to the bus write comes first, then the 0x41
// service-request byte raised by the held board line.
TEST_F(BusControllerLoopbackTest, ReplyAndServiceRequestReachTheHostInOrder) {
  test::FakeBusDevice board;
  board.srq = true;
  controller_.bus().attach(0x10, &board);

  ASSERT_FALSE(port_->write(bytes({0x30, 0x10, 0x55, 0xC7})));
  pumpForUs(1000);
  EXPECT_EQ(received(), ok() + bytes({0x41}));
  EXPECT_EQ(board.regs[0], 0x55);
  EXPECT_EQ(controller_.frames().size(), 1u);
}

// With wire timing on, the two-byte reply arrives two character times after the write, as set by
// the port's settings.
TEST_F(BusControllerLoopbackTest, WireTimingTakesThePortsCharacterTime) {
  controller_.setWireTiming(true);
  const int64_t sentAt = clock_.nowUs();
  ASSERT_FALSE(port_->write(framed({0x33})));
  pumpForUs(10'000);
  ASSERT_EQ(arrivals_.size(), 1u);
  EXPECT_EQ(arrivals_[0].bytes, ok());
  EXPECT_EQ(arrivals_[0].atUs - sentAt, 2 * settings_.characterTimeUs());
}

// The one delayed reply reaches the host exactly 150 000 us after the write.
TEST_F(BusControllerLoopbackTest, DelayedReplyArrivesWhenDue) {
  controller_.delayReplies(1, 150'000);
  const int64_t sentAt = clock_.nowUs();
  ASSERT_FALSE(port_->write(framed({0x33})));
  pumpForUs(200'000);
  ASSERT_EQ(arrivals_.size(), 1u);
  EXPECT_EQ(arrivals_[0].atUs - sentAt, 150'000);
}

// The error injected 500 us ahead shows up as a frame-error port event within the 1000 us pumped.
TEST_F(BusControllerLoopbackTest, SerialErrorBecomesAPortEvent) {
  controller_.raiseSerialError(platform::kEvFrame, 500);
  pumpForUs(1000);
  EXPECT_EQ(events_, std::vector<int>{platform::kEvFrame});
}

// After vanishing, the host sees a single kEvDcb event, and write then reports failure by
// returning true.
TEST_F(BusControllerLoopbackTest, VanishedControllerLeavesTheHostWithADeadPort) {
  controller_.vanish();
  pumpForUs(1000);
  EXPECT_EQ(events_, std::vector<int>{platform::kEvDcb});
  EXPECT_TRUE(port_->write(framed({0x33})));
}

// With the port gone the reply has nowhere to go, yet the reset command is still carried out and
// counted.
TEST_F(BusControllerLoopbackTest, ClosingThePortDetachesTheController) {
  port_.reset();
  controller_.receive(framed({0x33}));  // nowhere to send: nothing happens
  EXPECT_EQ(controller_.moduleResets(), 1);
}

}  // namespace
}  // namespace sim
