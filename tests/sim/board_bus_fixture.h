// The whole simulated unit driven as a host drives its boards: bus frames to the controller,
// parameter registers, the command register, the busy bit, the result registers and the error
// code, on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "sim/simulated_unit.h"
#include "tests/sim/bus_controller_fixture.h"

namespace sim::test {

class BoardBusTest : public ::testing::Test {
 protected:
  using Bytes = std::vector<uint8_t>;
  static constexpr uint8_t kErrorRegister = 5, kStatusRegister = 7;
  static constexpr uint8_t kBusy = 0x20;

  BoardBusTest() {
    unit.controller().setOutput([this](std::string_view b, int64_t) { reply_ += b; });
    setSupply(true);
  }

  // Gives the board of this ident (instance 1) its base address.
  void assignBase(uint8_t ident, uint8_t base) {
    write(254, ident);
    write(255, 32 + base / 8);
    write(253, 0xFB);
    ASSERT_EQ(read(base + 6), 0xCA) << int{ident};
  }
  void write(int addr, int value) { EXPECT_EQ(exchange({0x30, addr, value}), ok()) << addr; }
  uint8_t read(int addr) {
    const std::string reply = exchange({0x31, addr});
    EXPECT_EQ(reply.size(), 3u) << addr;
    return reply.size() == 3 ? static_cast<uint8_t>(reply[1]) : 0;
  }
  void setSupply(bool on) { EXPECT_EQ(exchange({0x26, on ? 1 : 0}), ok()); }

  // Sends one command, waits until the board is no longer busy and returns its error code.
  uint8_t command(uint8_t base, uint8_t code, const Bytes& params = {}) {
    read(base + kErrorRegister);
    for (size_t k = 0; k < params.size(); ++k) write(base + 1 + static_cast<int>(k), params[k]);
    write(base, code);
    for (int guard = 0; guard < 10'000 && (read(base + kStatusRegister) & kBusy); ++guard)
      clock.advanceUs(1'000);
    return read(base + kErrorRegister);
  }
  Bytes results(uint8_t base, int count) {
    Bytes out;
    for (int k = 1; k <= count; ++k) out.push_back(read(base + k));
    return out;
  }
  // A read command: its results, or nothing when the board refused it.
  std::optional<Bytes> query(uint8_t base, uint8_t code, int count, const Bytes& params = {}) {
    if (command(base, code, params) != 0) return std::nullopt;
    return results(base, count);
  }

  platform::VirtualClock clock;
  SimulatedUnit unit{clock};

 private:
  std::string exchange(std::vector<int> frame) {
    reply_.clear();
    unit.controller().receive(framed(frame));
    return reply_;
  }

  std::string reply_;
};

}  // namespace sim::test
