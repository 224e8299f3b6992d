// The simulated multimeter on its line: when answers leave, how they end, the line log and
// the faults it can be told to show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/hp34401a.h"

namespace sim {
namespace {

class MeterLine : public ::testing::Test {
 protected:
  struct Sent {
    std::string bytes;
    int64_t delayUs;
  };

  MeterLine() {
    meter_.setOutput([this](std::string_view b, int64_t d) {
      sent_.push_back({std::string(b), d});
    });
    meter_.setReading(1.2345);
  }

  std::string all() const {
    std::string out;
    for (const auto& s : sent_) out += s.bytes;
    return out;
  }

  platform::VirtualClock clock_;
  Hp34401a meter_{clock_};
  std::vector<Sent> sent_;
};

TEST_F(MeterLine, ReadingLeavesAfterTheIntegrationTime) {
  meter_.receive("READ?\n");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].bytes, "+1.23450000E+00\r\n");
  EXPECT_EQ(sent_[0].delayUs, 203'000);
}

TEST_F(MeterLine, LogsEveryLineWithoutItsTerminator) {
  std::vector<std::string> logged;
  meter_.setLineLog([&](const std::string& line) { logged.push_back(line); });
  meter_.receive("*RST\r\n*C");
  meter_.receive("LS\nSYST:REM\n");
  const std::vector<std::string> expected = {"*RST", "*CLS", "SYST:REM"};
  EXPECT_EQ(meter_.lines(), expected);
  EXPECT_EQ(logged, expected);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(MeterLine, WireTimingAtNineSixHundredBaud) {
  meter_.setWireTiming(true);
  meter_.setLineSettings({9600, 'n', 8, 2});  // 11 bits: 1146 us a character
  meter_.setTerminator("\n");
  meter_.receive("VOLT:DC:NPLC 0.02;:READ?\n");
  const std::string answer = "+1.23450000E+00\n";
  ASSERT_EQ(sent_.size(), answer.size());  // one character at a time
  EXPECT_EQ(all(), answer);
  // 25 characters in, two units of work (0.5 ms, then 0.4 + 3 ms), 16 characters out.
  EXPECT_EQ(sent_.back().delayUs, 25 * 1146 + 500 + 3'400 + 16 * 1146);
}

TEST_F(MeterLine, LinesAreWorkedOnOneAfterTheOther) {
  meter_.receive("READ?\nREAD?\n");
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1].delayUs, 2 * 203'000);
}

TEST_F(MeterLine, Faults) {
  meter_.dropAnswers(1);
  meter_.replaceAnswers(1, "garbage");
  meter_.appendToAnswers(1, "+9\r\n");
  meter_.receive("*IDN?\n*IDN?\n*IDN?\n");
  EXPECT_EQ(all(), "garbage+9\r\n" + std::string(MeterModel::kIdentity) + "\r\n");

  sent_.clear();
  meter_.splitAnswers(1, 3, 80'000);
  meter_.receive("*IDN?\n");
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(all(), std::string(MeterModel::kIdentity) + "\r\n");
  EXPECT_EQ(sent_[2].delayUs - sent_[0].delayUs, 160'000);

  sent_.clear();
  meter_.setSilent(true);
  meter_.receive("*IDN?\n");
  EXPECT_TRUE(sent_.empty());
}

TEST_F(MeterLine, VanishesPartWayThroughAnAnswer) {
  bool gone = false;
  meter_.setVanishHandler([&] { gone = true; });
  meter_.vanishDuringAnswer(5);
  meter_.receive("READ?\n*IDN?\n");
  EXPECT_TRUE(gone);
  EXPECT_EQ(all(), "+1.23");
  EXPECT_EQ(meter_.lines().size(), 1u);  // nothing is heard once it is gone
}

}  // namespace
}  // namespace sim
