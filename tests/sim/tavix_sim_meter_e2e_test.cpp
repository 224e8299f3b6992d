// tavix-sim's multimeter as a host sees it over its pseudo-terminal, on real time: its
// adjustments kept in a state file across runs, and a state file it cannot take.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using tavix::test::ChildProcess;

constexpr auto kWait = std::chrono::milliseconds(5000);  // generous: the machine is shared

std::string program() {
  return std::string(TAVIX_BIN_DIR) + "/tavix-sim";
}

// tavix-sim --meter with these options, and the meter's line.
class SimulatedMeter {
 public:
  explicit SimulatedMeter(const std::vector<std::string>& options) {
    std::vector<std::string> args = {program(), "--meter"};
    args.insert(args.end(), options.begin(), options.end());
    child_ = std::make_unique<ChildProcess>(
        args, ChildProcess::Options{.graceAtEnd = std::chrono::seconds(1)});
    child_->readLine(kWait);  // the bus controller's device
    const std::string path = child_->readLine(kWait);
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0) return;
    termios tio{};
    tcgetattr(fd_, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd_, TCSANOW, &tio);
  }
  ~SimulatedMeter() {
    if (fd_ >= 0) ::close(fd_);
    child_->closeInput();
    child_->waitFor(5);
  }
  bool connected() const { return fd_ >= 0; }

  // Sends the line and returns the answer's line, without its terminator.
  std::string ask(const std::string& line) {
    const std::string text = line + "\n";
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (got.find("\r\n") == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd pfd{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[256];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got.substr(0, got.find("\r\n"));
  }
  void tell(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

 private:
  std::unique_ptr<ChildProcess> child_;
  int fd_ = -1;
};

class TavixSimMeterState : public ::testing::Test {
 protected:
  ~TavixSimMeterState() override { std::remove(path_.c_str()); }
  std::string contents() const {
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // One file per test and process: ctest runs the tests of this fixture side by side.
  const std::string path_ =
      ::testing::TempDir() + "tavix_sim_meter_state_" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
      std::to_string(getpid());
};

TEST_F(TavixSimMeterState, AdjustmentsAndCountOutliveTheSimulator) {
  std::remove(path_.c_str());
  {
    SimulatedMeter meter({"--meter-state", path_});
    ASSERT_TRUE(meter.connected());
    // Nothing is on the terminals: the inputs read zero, which the zero adjustment takes.
    meter.tell("CAL:SEC:STAT OFF,HP034401");
    meter.tell("CONF:VOLT:DC 10");
    meter.tell("CAL:VAL 0");
    EXPECT_EQ(meter.ask("CAL?"), "+0");
    EXPECT_EQ(meter.ask("CAL:COUN?;:SYST:ERR?"), "+1;+0,\"No error\"");
  }
  const std::string state = contents();
  EXPECT_NE(state.find("count 1\n"), std::string::npos) << state;
  // The zero reaches every range of the function: the 10 V range's offset is +2 ppm of it.
  size_t ranges = 0;
  for (size_t at = 0; (at = state.find("adjust VOLT ", at)) != std::string::npos; ++at) ++ranges;
  EXPECT_EQ(ranges, 5u) << state;
  const size_t ten = state.find("adjust VOLT 10 ");
  ASSERT_NE(ten, std::string::npos) << state;
  EXPECT_NEAR(std::stod(state.substr(ten + 15)), 20e-6, 1e-12);

  SimulatedMeter again({"--meter-state", path_});
  ASSERT_TRUE(again.connected());
  EXPECT_EQ(again.ask("CAL:COUN?"), "+1");
  // The zero took the 20 uV offset out: open terminals read zero within the noise (3 uV).
  EXPECT_NEAR(std::stod(again.ask("CONF:VOLT:DC 10;:READ?")), 0, 3.01e-6);
}

TEST_F(TavixSimMeterState, AStateFileItCannotTakeStopsItWithTheLine) {
  std::ofstream(path_) << "count 2\nadjust VOLT ten 0 1\n";
  ChildProcess sim({program(), "--meter", "--meter-state", path_},
                   ChildProcess::Options{.errors = ChildProcess::Errors::OwnPipe});
  ASSERT_TRUE(sim.started());
  EXPECT_EQ(sim.waitFor(5), 1);
  EXPECT_EQ(sim.readErrors(),
            "tavix-sim: " + path_ + ":2: expected adjust FUNCTION RANGE OFFSET GAIN\n");
}

TEST(TavixSimMeterOptions, RefusesABadSeedOrScale) {
  for (const char* option : {"--meter-seed", "--meter-error-scale"}) {
    ChildProcess sim({program(), "--meter", option, "-3"},
                     ChildProcess::Options{.errors = ChildProcess::Errors::OwnPipe});
    EXPECT_EQ(sim.waitFor(5), 2) << option;
    EXPECT_EQ(sim.readErrors().rfind("tavix-sim: invalid ", 0), 0u) << option;
  }
}

}  // namespace
