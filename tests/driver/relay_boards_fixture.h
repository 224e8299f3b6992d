// A connected driver control in front of the whole simulated unit (its bus controller and the
// calibrator's boards), on virtual time, with the board-command trace on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/unit.h"
#include "sim/simulated_unit.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;

// A command as it reached a board: its number and the parameter bytes it uses.
struct SeenCommand {
  int code;
  std::vector<int> params;
  bool operator==(const SeenCommand&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SeenCommand& c) {
  os << c.code << "(";
  for (size_t i = 0; i < c.params.size(); ++i) os << (i ? "," : "") << c.params[i];
  return os << ")";
}

class RelayBoardsFixture : public DriverFixture {
 protected:
  RelayBoardsFixture() {
    unit.controller().setWireTiming(true);
    ports.routeToLoopback(1, unit);
    resetUnit();
  }
  // The controls' ports lead to the unit, so they end before it does.
  ~RelayBoardsFixture() override {
    for (size_t i = 0; i < heardCount(); ++i) endDriver(i);
    // The driver's unit is process-wide: the next test starts from a new one.
    resetUnit();
  }

  // A running link with the board-command trace on, and the message box silenced.
  KVTavixPlus& connected() {
    setDebugMask(8 + 128);
    KVTavixPlus& d = makeDriver();
    EXPECT_EQ(call(d, kDispConnect), 0);
    return d;
  }

  // The board's commands since the last clear, each with its first `paramsUsed(code)` bytes.
  template <class ParamsUsed>
  static std::vector<SeenCommand> seen(const sim::BusModule& board, ParamsUsed paramsUsed) {
    std::vector<SeenCommand> out;
    for (const auto& c : board.commands()) {
      SeenCommand s{c.code, {}};
      for (int i = 0; i < paramsUsed(c.code); ++i) s.params.push_back(c.params[i]);
      out.push_back(s);
    }
    return out;
  }

  // Every switch of the relay supply since the last clear: 1 raised, 0 lowered.
  std::vector<int> supplySwitches() {
    std::vector<int> out;
    for (const std::string& f : unit.controller().frames())
      if (static_cast<uint8_t>(f[0]) == 0x26) out.push_back(static_cast<uint8_t>(f[1]));
    return out;
  }
  void clearSeen(sim::BusModule& board) {
    board.clearCommands();
    unit.controller().clearFrames();
    heard().debug.clear();
  }

  sim::SimulatedUnit unit{clock};
};

}  // namespace driver::test
