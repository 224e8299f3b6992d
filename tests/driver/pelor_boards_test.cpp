// The Pelor unit's front-panel and time-marker boards: identified at start-up, then only
// watched for resets; they never report an error nor drop their presence.
#include <gtest/gtest.h>

#include "driver/boards/board_table.h"
#include "driver/boards/pelor_boards.h"
#include "driver/driver_state.h"
#include "driver/unit.h"
#include "sim/generic_board.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

class PelorBoards : public DriverFixture {
 protected:
  // The driver's unit is process-wide: each test starts from a new one and leaves a new one
  // behind.
  PelorBoards() { resetUnit(); }
  ~PelorBoards() override { resetUnit(); }
  int readsOf(uint8_t addr) const {
    int n = 0;
    for (const std::string& f : controller.frames())
      if (static_cast<uint8_t>(f[0]) == 0x31 && static_cast<uint8_t>(f[1]) == addr) ++n;
    return n;
  }
  sim::GenericBoard panel{controller.bus(), clock, sim::BusModule::Identity{1, 1}};
  sim::GenericBoard marker{controller.bus(), clock, sim::BusModule::Identity{132, 1}};
};

TEST_F(PelorBoards, IdentifiedThenWatched) {
  setDebugMask(8 + 128);
  ASSERT_EQ(call(makeDriver(), kDispConnect), 0);
  driver::unit().board(BoardId::PelorPanel).setPresent(false);
  driver::unit().board(BoardId::PelorTime).setPresent(false);
  heard().debug.clear();
  controller.clearFrames();

  EXPECT_EQ(driver::unit().pelor.PelorFPSetBaseAddress(), 0);
  EXPECT_EQ(driver::unit().pelor.PelorTMSetBaseAddress(), 0);
  EXPECT_EQ(heard().debug,
            (std::vector<DebugLine>{
                {"8x8:PelorFP-SetBaseAddress", "Ident=1, Inst=1, Base=208, Chk=True", ""},
                {"8x8:PelorTM-SetBaseAddress", "Ident=132, Inst=1, Base=216, Chk=True", ""}}));
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::PelorPanel));
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::PelorTime));
  // No safe state: only the power-up reset is read away.
  EXPECT_TRUE(panel.commands().empty());
  EXPECT_EQ(readsOf(208 + 5), 1);
  EXPECT_EQ(readsOf(216 + 5), 1);

  // A reset and a board error are read but not reported.
  controller.clearFrames();
  panel.injectReset();
  panel.setStatusFlags(0x1F);
  EXPECT_EQ(driver::unit().pelor.PelorFPCheckStatus(), 0);
  EXPECT_EQ(readsOf(208 + 5), 1);
  EXPECT_EQ(driver::unit().pelor.PelorFPCheckStatus(), 0);
  EXPECT_EQ(readsOf(208 + 5), 1);

  // A board that no longer answers keeps its presence.
  marker.setSilent(true);
  EXPECT_EQ(driver::unit().pelor.PelorTMCheckStatus(), 0);
  EXPECT_TRUE(driver::unit().isBoardPresent(BoardId::PelorTime));

  // Nothing answers for a board the unit lacks.
  panel.setAbsent(true);
  driver::unit().board(BoardId::PelorPanel).setPresent(false);
  EXPECT_EQ(driver::unit().pelor.PelorFPSetBaseAddress(), 17);
  EXPECT_FALSE(driver::unit().isBoardPresent(BoardId::PelorPanel));
}

}  // namespace
}  // namespace driver::test
