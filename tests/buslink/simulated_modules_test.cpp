// The simulated modules as the bus control sees them through its registers: the register
// convention, busy time, addresses taken from the broadcast, faults, and the simulated unit
// with the shipped definitions file.
#include <gtest/gtest.h>

#include "module_fixture.h"
#include "sim/simulated_unit.h"
#include "tests/support/member_calls.h"

namespace bexa::test {

using ::tavix::test::call;
namespace {

// Reads one byte through the bus control and fails the test on any nonzero result; v starts at 0,
// so a failed read that writes nothing gives 0.
class SimulatedModuleTest : public ModuleFixture {
 protected:
  uint8_t read(uint8_t addr) {
    uint8_t v = 0;
    EXPECT_EQ(call(bexa(), kDispBusReadByte, addr, v), 0);
    return v;
  }
};

// After start, offset 7 shows 0x40 and offset 5 gives 112; reading offset 5 clears both to 0. An
// injected reset brings the same pair back without moving the module, and a module marked not
// initialised shows 0x80 instead.
TEST_F(SimulatedModuleTest, RestartShowsUntilTheErrorCodeIsRead) {
  TestModule& m = fixedModule(30, 0x20);
  EXPECT_EQ(read(0x27), 0x40);
  EXPECT_EQ(read(0x25), 112);
  EXPECT_EQ(read(0x27), 0);
  EXPECT_EQ(read(0x25), 0);
  m.injectReset();
  EXPECT_EQ(read(0x26), 0xCA);  // still at its address
  EXPECT_EQ(read(0x27), 0x40);
  EXPECT_EQ(read(0x25), 112);
  m.setInitialised(false);
  EXPECT_EQ(read(0x27), 0x80);
}

// A command keeps bit 0x20 of offset 7 set for exactly its busy time, so 25 ms of clock advance
// clears it.
TEST_F(SimulatedModuleTest, CommandsKeepTheModuleBusyForTheirTime) {
  TestModule& m = fixedModule(30, 0x20);
  m.setBusyTimeUs(25'000);
  ASSERT_EQ(call(bexa(), kDispHLSendCommand, 0x20, 4, 2, 5, 3, 0, 0), 0);
  EXPECT_EQ(read(0x21), 8);
  EXPECT_EQ(read(0x22), 2);
  EXPECT_EQ(read(0x27) & 0x20, 0x20);
  clock.advanceUs(25'000);
  EXPECT_EQ(read(0x27) & 0x20, 0);
  ASSERT_EQ(m.commands().size(), 1u);
  EXPECT_EQ(m.commands()[0].code, 4);
  EXPECT_EQ(m.commands()[0].params[1], 3);
  // An unknown command leaves error code 1.
  read(0x25);
  // Offset 5 was read just before, so the 1 read next comes from unknown command 0xEE alone, while
  // the send itself still returns 0.
  ASSERT_EQ(call(bexa(), kDispHLSendCommand, 0x20, 0xEE, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(read(0x25), 1);
  // A stuck module keeps bit 0x20 set even a full second later.
  m.setStuckBusy(true);
  clock.advanceUs(1'000'000);
  EXPECT_EQ(read(0x27) & 0x20, 0x20);
}

// CCSetBaseAddress takes ident, instance and address, so the broadcast to instance 1 leaves this
// instance-2 module unaddressed. A later broadcast moves it and empties 0x30.
TEST_F(SimulatedModuleTest, BroadcastAddressesAndTheirLoss) {
  TestModule& m = dynamicModule(30, 2);
  bool present = false;
  ASSERT_EQ(call(bexa(), kDispCCSetBaseAddress, 30, 1, 0x30), 0);  // another instance
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 0x30, present), 0);
  EXPECT_FALSE(present);
  ASSERT_EQ(call(bexa(), kDispCCSetBaseAddress, 30, 2, 0x30), 0);
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 0x30, present), 0);
  EXPECT_TRUE(present);
  ASSERT_EQ(call(bexa(), kDispCCSetBaseAddress, 30, 2, 0x38), 0);  // moves
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 0x30, present), 0);
  EXPECT_FALSE(present);
  EXPECT_EQ(m.base(), 0x38);
  ASSERT_EQ(call(bexa(), kDispCCClearBaseAddresses), 0);
  EXPECT_FALSE(m.base().has_value());

  // A reset of the bus loses a broadcast address; a fixed module keeps its own.
  TestModule& fixed = fixedModule(31, 0x40);
  // Readdresses the dynamic module first, so its loss below comes from the bus reset and not from
  // the clear above.
  ASSERT_EQ(call(bexa(), kDispCCSetBaseAddress, 30, 2, 0x38), 0);
  ASSERT_EQ(call(bexa(), kDispBusResetModules), 0);
  EXPECT_FALSE(m.base().has_value());
  EXPECT_EQ(fixed.base(), 0x40);
  // The fixed module still answers at 0x40, with 0x40 at offset 7 as after a restart.
  EXPECT_EQ(read(0x47), 0x40);
  // Fixed modules ignore the address broadcasts.
  ASSERT_EQ(call(bexa(), kDispCCSetBaseAddress, 31, 1, 0x50), 0);
  EXPECT_EQ(fixed.base(), 0x40);
}

// A silent module reads as absent and drops commands, though the send returns 0. An absent module
// leaves its addresses as plain memory: 0x11 written to 0x26 reads back, and once present again
// that address reads 0xCA.
TEST_F(SimulatedModuleTest, SilentAndAbsentModules) {
  TestModule& m = fixedModule(30, 0x20);
  bool present = false;
  m.setSilent(true);
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 0x20, present), 0);
  EXPECT_FALSE(present);
  ASSERT_EQ(call(bexa(), kDispHLSendCommand, 0x20, 4, 0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(m.commands().empty());
  m.setSilent(false);
  m.setAbsent(true);
  // Its addresses are plain memory now.
  ASSERT_EQ(call(bexa(), kDispBusWriteByte, 0x26, 0x11), 0);
  EXPECT_EQ(read(0x26), 0x11);
  m.setAbsent(false);
  EXPECT_EQ(read(0x26), 0xCA);
}

// The unit that tavixctl and tavix-sim serve, with the definitions file shipped in data/.
class SimulatedUnitTest : public BexaFixture {
 protected:
  // unit is a member, so it exists before this body routes port 3 to it.
  SimulatedUnitTest() {
    threadState().registry = ModuleRegistry{};
    ports.routeToLoopback(3, unit);
  }
  // Releases the control, closes the port and empties the registry, so modules found by the scan
  // do not reach the next test.
  ~SimulatedUnitTest() override {
    control.reset();
    bexa::CommsClose();
    threadState().registry = ModuleRegistry{};
  }
  sim::SimulatedUnit unit{clock};
};

TEST_F(SimulatedUnitTest, ScanFindsTheDemoModulesWithTheirNames) {
  open(3);
  // The scan lists the relay module first and two sensor modules after it, at bases 32 and 40.
  ASSERT_EQ(call(bexa(), kDispModBuildList), 0);
  ASSERT_EQ(call(bexa(), kDispModGetModuleCount), 3);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 1), "Relay Module");
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 2), "Sensor Module");
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 3), "Sensor Module");
  EXPECT_EQ(unit.sensor(1).base(), 32);
  EXPECT_EQ(unit.sensor(2).base(), 40);
  uint8_t modNum = 0;
  // Instance 2 of the sensor ident is module number 3, the third list entry.
  ASSERT_EQ(call(bexa(), kDispModGetModuleNum, sim::SensorModule::kIdent, 2, modNum), 0);
  EXPECT_EQ(modNum, 3);

  uint8_t r1 = 0, r2 = 0, r3 = 0, r4 = 0;
  ASSERT_EQ(call(bexa(), kDispModSendCommand, 1, 1, true, 0x81, 0, 0, 0, r1, r2, r3, r4), 0);
  EXPECT_EQ(unit.relay().relays(), 0x81);
  ASSERT_EQ(call(bexa(), kDispModSendCommand, 3, 1, true, 2, 0, 0, 0, r1, r2, r3, r4), 0);
  ASSERT_EQ(call(bexa(), kDispModSendCommand, 3, 2, false, 0, 0, 0, 0, r1, r2, r3, r4), 0);
  // The reply bytes form the reading high byte first: r1 * 256 + r2.
  EXPECT_EQ(r1 * 256 + r2, unit.sensor(2).readingFor(2));
  ASSERT_EQ(call(bexa(), kDispModSendCommand, 2, 1, true, 9, 0, 0, 0, r1, r2, r3, r4), 0);
  uint8_t status = 0, err = 0, presence = 0;
  ASSERT_EQ(call(bexa(), kDispModGetStatus, 2, status, err, presence), 0);
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 2, err), "Invalid channel");

  ASSERT_EQ(call(bexa(), kDispCCSetLanguage, 1), 0);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 1), "Relaismodul");
  ASSERT_EQ(call(bexa(), kDispCCSetLanguage, 5), 0);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 1), "Relay Module");
}

}  // namespace
}  // namespace bexa::test
