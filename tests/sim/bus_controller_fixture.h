// The simulated bus controller on virtual time, with its replies caught as they leave: no
// serial port between the test and the controller, so each test sees exactly what was sent
// and with which delay.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "sim/bus_controller.h"
#include "sim/frame_checksum.h"

namespace sim::test {

inline std::string bytes(const std::vector<int>& values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

inline std::string framed(const std::vector<int>& values) {
  return withChecksum(bytes(values));
}

inline std::string ok() {
  return bytes({0x00, 0x2B});
}

class BusControllerTest : public ::testing::Test {
 protected:
  struct Sent {
    std::string bytes;
    int64_t delayUs;
  };

  BusControllerTest() {
    controller_.setOutput([this](std::string_view b, int64_t delayUs) {
      output_.push_back({std::string(b), delayUs});
    });
  }

  // Feeds one chunk and returns what the controller sent in answer.
  std::string send(std::string_view chunk) {
    const size_t before = output_.size();
    controller_.receive(chunk);
    std::string answer;
    for (size_t i = before; i < output_.size(); ++i) answer += output_[i].bytes;
    return answer;
  }

  platform::VirtualClock& clock() { return clock_; }
  BusController& controller() { return controller_; }
  ModuleBus& bus() { return controller_.bus(); }
  const std::vector<Sent>& output() const { return output_; }

 private:
  platform::VirtualClock clock_;
  BusController controller_{clock_};
  std::vector<Sent> output_;
};

}  // namespace sim::test
