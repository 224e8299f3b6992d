// A connected driver control in front of the simulated bus controller with the current,
// high-current and high-voltage boards on its bus (their relays on the switchable supply), on
// virtual time.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/boards/current_boards.h"
#include "driver/boards/high_voltage_board.h"
#include "driver/driver_state.h"
#include "driver/unit.h"
#include "sim/bus_module.h"
#include "sim/current_boards.h"
#include "sim/high_voltage_board.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;

// A command as it reached a board: its number and the parameter bytes it uses.
struct BoardCommand {
  int code;
  std::vector<int> params;
  bool operator==(const BoardCommand&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const BoardCommand& c) {
  os << c.code << "(";
  for (size_t i = 0; i < c.params.size(); ++i) os << (i ? "," : "") << c.params[i];
  return os << ")";
}

class AmplifierBoards : public DriverFixture {
 protected:
  // The unit is process-wide: each test starts from a new one and leaves a new one behind.
  AmplifierBoards() { resetUnit(); }
  ~AmplifierBoards() override { resetUnit(); }
  // Trace mask: board operations, board commands and temperatures; no message box.
  KVTavixPlus& connected(int mask = 4 + 8 + 64 + 128) {
    setDebugMask(mask);
    KVTavixPlus& d = makeDriver();
    EXPECT_EQ(call(d, kDispConnect), 0);
    return d;
  }
  // The commands a board saw since the last clear, each with its first parameter when it has
  // one (`oneParam` says which commands do).
  static std::vector<BoardCommand> seen(const sim::BusModule& board,
                                        std::initializer_list<int> oneParam) {
    std::vector<BoardCommand> out;
    for (const auto& c : board.commands()) {
      BoardCommand s{c.code, {}};
      for (int p : oneParam)
        if (p == c.code) s.params.push_back(c.params[0]);
      out.push_back(s);
    }
    return out;
  }
  // Every switch of the relay supply since the last clear: 1 raised, 0 lowered.
  std::vector<int> supplySwitches() const {
    std::vector<int> out;
    for (const std::string& f : controller.frames())
      if (static_cast<uint8_t>(f[0]) == 0x26) out.push_back(static_cast<uint8_t>(f[1]));
    return out;
  }
  // How often register `addr` was read since the last clear.
  int readsOf(uint8_t addr) const {
    int n = 0;
    for (const std::string& f : controller.frames())
      if (static_cast<uint8_t>(f[0]) == 0x31 && static_cast<uint8_t>(f[1]) == addr) ++n;
    return n;
  }
  void clearSeen() {
    for (sim::BusModule* b : std::initializer_list<sim::BusModule*>{&curr, &hiCurr, &hv})
      b->clearCommands();
    controller.clearFrames();
    heard().debug.clear();
  }

  sim::CurrentBoard curr{controller.bus(), clock, [this] { return controller.switchable12V(); }};
  sim::HighCurrentBoard hiCurr{controller.bus(), clock,
                               [this] { return controller.switchable12V(); }};
  sim::HighVoltageBoard hv{controller.bus(), clock, [this] { return controller.switchable12V(); }};
};

}  // namespace driver::test
