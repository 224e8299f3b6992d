// Where a port number leads, and what opening it gives.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/port_directory.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// Records the settings in their text form and appends every byte written to it, for the tests to
// compare.
class RecordingDevice : public LoopbackDevice {
 public:
  void attached(LoopbackWire&, const SerialSettings& s) override { settings = s.text(); }
  void receivedFromHost(std::string_view bytes) override { received += bytes; }
  std::string settings;
  std::string received;
};

class PortDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settingsFile = folder.file("TavixPlus.ini");
    // COM2 under [Other] must be ignored, since only [Ports] counts. COM3 is present but empty.
    std::ofstream(settingsFile) << "[Other]\nCOM2=/wrong\n[Ports]\nCOM2=/dev/ttyUSB7\nCOM3=\n";
    // Environment values exist for COM2 and COM3, and COM4 is unset, so each lookup source can be
    // told apart.
    setenv("TAVIX_COM2", "/dev/from-env-2", 1);
    setenv("TAVIX_COM3", "/dev/from-env-3", 1);
    unsetenv("TAVIX_COM4");
  }
  void TearDown() override {
    unsetenv("TAVIX_COM2");
    unsetenv("TAVIX_COM3");
  }

  tavix::test::TempFolder folder{"tavix-ports"};
  const std::string& dir = folder.path();
  std::string settingsFile;
  VirtualClock clock;
  PollLoop loop{clock};
};

TEST_F(PortDirectoryTest, RouteThenSettingsFileThenEnvironmentThenDefault) {
  PortDirectory ports(settingsFile);
  EXPECT_EQ(ports.devicePath(2), "/dev/ttyUSB7");     // settings file beats environment
  EXPECT_EQ(ports.devicePath(3), "/dev/from-env-3");  // an empty key counts as missing
  // With no route, file entry or environment value, port n maps to /dev/ttyS(n-1): port 4 gives
  // /dev/ttyS3 and port 1 gives /dev/ttyS0.
  EXPECT_EQ(ports.devicePath(4), "/dev/ttyS3");
  EXPECT_EQ(ports.devicePath(1), "/dev/ttyS0");

  // A route set at run time beats the settings file.
  ports.routeToDevice(2, "/dev/pts/9");
  EXPECT_EQ(ports.devicePath(2), "/dev/pts/9");

  // With no settings file, the environment value for COM2 applies.
  PortDirectory withoutFile;
  EXPECT_EQ(withoutFile.devicePath(2), "/dev/from-env-2");
}

TEST_F(PortDirectoryTest, LoopbackRoutesOpenTheSimulatedDevice) {
  RecordingDevice everyone;
  RecordingDevice three;
  PortDirectory ports(settingsFile);
  // The route for port 3 beats the route for all ports. Ports routed to loopback report an empty
  // device path.
  ports.routeAllToLoopback(&everyone);
  ports.routeToLoopback(3, three);
  ports.routeToDevice(5, dir + "/no-such-device");
  EXPECT_EQ(ports.devicePath(1), "");
  EXPECT_EQ(ports.devicePath(3), "");

  Error err;
  // The device sees the settings text with parity in lower case: "N" becomes "n".
  auto port1 = ports.open(loop, 1, "9600,N,8,2", &err);
  ASSERT_TRUE(port1) << err.description;
  EXPECT_FALSE(err);
  EXPECT_EQ(everyone.settings, "9600,n,8,2");
  port1->write("to one");
  EXPECT_EQ(everyone.received, "to one");

  // Port 3 opens on its own device, not on the one for all ports.
  auto port3 = ports.open(loop, 3, "115200,n,8,1", &err);
  ASSERT_TRUE(port3);
  port3->write("to three");
  EXPECT_EQ(three.received, "to three");

  // A number routed to a device path is not taken by the simulated unit.
  EXPECT_FALSE(ports.open(loop, 5, "115200,n,8,1", &err));
  // Opening the missing path reports the system's ENOENT.
  EXPECT_EQ(err.number, ENOENT);
}

TEST_F(PortDirectoryTest, BadRequestsGiveTheirOwnErrors) {
  RecordingDevice device;
  PortDirectory ports;
  ports.routeAllToLoopback(&device);
  Error err;

  // Nine data bits are refused before anything is opened, with the exact message below.
  EXPECT_FALSE(ports.open(loop, 1, "115200,n,9,1", &err));
  EXPECT_EQ(err.number, kErrInvalidSettings);
  EXPECT_EQ(err.description,
            "Invalid port settings \"115200,n,9,1\": data bits \"9\" must be 5, 6, 7 or 8");

  // Both 0 and negative numbers count as invalid port numbers.
  for (int number : {0, -3}) {
    EXPECT_FALSE(ports.open(loop, number, "115200,n,8,1", &err));
    EXPECT_EQ(err.number, kErrInvalidPortNumber);
    EXPECT_NE(err.description.find("port number"), std::string::npos);
  }
  // The device's settings are empty because attached never ran for any refused open.
  EXPECT_TRUE(device.settings.empty());  // nothing was opened
  // A null error pointer is accepted; the open still fails.
  EXPECT_FALSE(ports.open(loop, 0, "115200,n,8,1", nullptr));
}

TEST_F(PortDirectoryTest, MissingDeviceGivesTheSystemsText) {
  PortDirectory ports;
  ports.routeToDevice(1, dir + "/ttyGone");
  Error err;
  EXPECT_FALSE(ports.open(loop, 1, "115200,n,8,1", &err));
  EXPECT_EQ(err.number, ENOENT);
  // The description is the system's own text for the error number.
  EXPECT_EQ(err.description, "No such file or directory");
}

}  // namespace
}  // namespace platform
