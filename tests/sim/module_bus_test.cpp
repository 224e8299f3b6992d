#include "sim/module_bus.h"

#include <gtest/gtest.h>

#include <tuple>

#include "tests/sim/fake_bus_device.h"

namespace sim {
namespace {

using test::FakeBusDevice;
using Broadcast = std::tuple<uint8_t, uint8_t, uint8_t>;

TEST(ModuleBusTest, PlainMemoryAnswersWhereNoDeviceSits) {
  ModuleBus bus;
  EXPECT_EQ(bus.read(0x10), 0);
  bus.write(0x10, 0x55);
  EXPECT_EQ(bus.read(0x10), 0x55);
  EXPECT_EQ(bus.deviceAt(0x10), nullptr);
}

TEST(ModuleBusTest, AttachedDeviceOwnsItsEightAddressesWithRelativeOffsets) {
  ModuleBus bus;
  FakeBusDevice device;
  device.regs[6] = 0xCA;
  bus.attach(0x40, &device);

  EXPECT_EQ(bus.read(0x46), 0xCA);
  bus.write(0x41, 7);
  EXPECT_EQ(device.regs[1], 7);
  EXPECT_EQ(bus.deviceAt(0x47), &device);
  EXPECT_EQ(bus.deviceAt(0x48), nullptr);
  EXPECT_EQ(bus.deviceAt(0x3F), nullptr);

  bus.attach(0x40, nullptr);
  EXPECT_EQ(bus.read(0x46), 0);  // back to plain memory
  EXPECT_EQ(bus.deviceAt(0x40), nullptr);
}

TEST(ModuleBusTest, BasesOffTheGridOrOverTheBroadcastBlockAreIgnored) {
  ModuleBus bus;
  FakeBusDevice device;
  for (int base : {0x44, 0x01, 248}) {
    bus.attach(static_cast<uint8_t>(base), &device);
    EXPECT_EQ(bus.deviceAt(static_cast<uint8_t>(base)), nullptr) << base;
  }
  bus.attach(240, &device);
  EXPECT_EQ(bus.deviceAt(247), &device);
  EXPECT_EQ(bus.deviceAt(253), nullptr);
}

TEST(ModuleBusTest, BroadcastReachesEveryListenerAndDeviceOnceWithItsParameters) {
  ModuleBus bus;
  FakeBusDevice listener, attached, both;
  bus.addListener(&listener);
  bus.addListener(&both);
  bus.addListener(&both);  // a second add changes nothing
  bus.attach(0x08, &attached);
  bus.attach(0x10, &both);
  bus.attach(0x18, &both);

  bus.write(254, 3);
  bus.write(255, 9);
  EXPECT_TRUE(listener.broadcasts.empty());  // parameters alone start nothing
  bus.write(253, 0xFD);

  const std::vector<Broadcast> expected = {{0xFD, 3, 9}};
  EXPECT_EQ(listener.broadcasts, expected);
  EXPECT_EQ(attached.broadcasts, expected);
  EXPECT_EQ(both.broadcasts, expected);
  EXPECT_EQ(bus.read(253), 0xFD);

  bus.removeListener(&listener);
  bus.write(253, 0xFC);
  EXPECT_EQ(listener.broadcasts.size(), 1u);
  EXPECT_EQ(attached.broadcasts.size(), 2u);
}

TEST(ModuleBusTest, DeviceMayMoveItselfWhileABroadcastIsDelivered) {
  ModuleBus bus;
  FakeBusDevice board;
  board.bus = &bus;
  board.ident = 131;
  bus.addListener(&board);

  // Instance 1 at base 0xB8: parameter 1 * 32 + 0xB8 / 8 = 55.
  bus.write(254, 131);
  bus.write(255, 55);
  bus.write(253, FakeBusDevice::kSetBaseAddress);

  EXPECT_EQ(bus.deviceAt(0xB8), &board);
  EXPECT_EQ(board.broadcasts.size(), 1u);  // heard once, though it now sits in a window too
}

TEST(ModuleBusTest, ResetAndServiceRequestReachEveryDeviceOnce) {
  ModuleBus bus;
  FakeBusDevice listener, attached;
  bus.addListener(&listener);
  bus.attach(0x20, &attached);
  bus.attach(0x28, &attached);

  bus.resetModules();
  EXPECT_EQ(listener.resets, 1);
  EXPECT_EQ(attached.resets, 1);

  EXPECT_FALSE(bus.serviceRequestActive());
  listener.srq = true;
  EXPECT_TRUE(bus.serviceRequestActive());
  listener.srq = false;
  attached.srq = true;
  EXPECT_TRUE(bus.serviceRequestActive());
}

}  // namespace
}  // namespace sim
