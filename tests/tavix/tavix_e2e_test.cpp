// The real `tavix` program under a real X server (Xvfb), driving the simulated unit that
// tavix-sim serves on a pseudo-terminal: it starts, shows its panel, takes a value from the
// keyboard or its on-screen keypad, and closes down on SIGTERM with every terminal of the unit
// off.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kTavix = std::string(TAVIX_BIN_DIR) + "/tavix";
const std::string kSim = std::string(TAVIX_BIN_DIR) + "/tavix-sim";

using tavix::test::ChildProcess;

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Waits (polling every 100 ms, up to `seconds`) until `ready` holds.
template <typename F>
bool eventually(int seconds, F ready) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Xvfb on a display of its own, which it names on the descriptor it is given.
struct Display {
  pid_t pid = -1;
  std::string name;
};

Display startXvfb() {
  Display d;
  int displayPipe[2];
  if (pipe(displayPipe) != 0) return d;
  d.pid = fork();
  if (d.pid == 0) {
    close(displayPipe[0]);
    const std::string fd = std::to_string(displayPipe[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
          "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(displayPipe[1]);
  std::string number;
  char c;
  while (read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
  close(displayPipe[0]);
  if (!number.empty()) d.name = ":" + number;
  return d;
}

TEST(TavixEndToEnd, RunsOnARealDisplayAndClosesDownWithEveryTerminalOff) {
  ASSERT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "Xvfb is not installed (scripts/install-deps.sh)";
  const tavix::test::TempFolder folder("tavix-e2e");
  const std::filesystem::path dir = folder.path();
  const std::string settings = (dir / "TavixPlus.ini").string();
  const std::string frames = (dir / "frames.log").string();
  std::ofstream(settings) << "[Unit]\nTEST=0\n";

  const Display xvfb = startXvfb();
  ASSERT_FALSE(xvfb.name.empty());
  const std::string& display = xvfb.name;

  {
    ChildProcess sim({kSim, "--report", "--log", frames});
    const std::string device = sim.readLine();
    ASSERT_FALSE(device.empty());

    ChildProcess tavix({kTavix, "--device", device, "--settings", settings},
                       {.env = {"DISPLAY=" + display, "TAVIX_CONFIG_DIR=" + dir.string(),
                                "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + dir.string()}});
    // The panel covers the screen once the unit has started; its function menu opens on it.
    const std::string xwin = "xwininfo -display " + display + " -root -tree";
    ASSERT_TRUE(eventually(60, [&] { return run(xwin).find("1024x768+0+0") != std::string::npos; }))
        << run(xwin);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // DCV in the menu (its key sits at (122, 165) of the 800 x 600 panel, scaled by 1.28), then
    // ten volts from the keyboard.
    const std::string xdo = "DISPLAY=" + display + " xdotool ";
    run(xdo + "mousemove 156 211 click 1");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    run(xdo + "type --delay 100 10v");
    // 10 V on the 20 V range is DAC code 5 000 000 (0x4C4B40): its bytes reach the source's
    // parameter registers 170 to 172.
    EXPECT_TRUE(eventually(20, [&] {
      const std::string log = readFile(frames);
      return log.find("48,170,76,") != std::string::npos &&
             log.find("48,171,75,") != std::string::npos &&
             log.find("48,172,64,") != std::string::npos;
    })) << "the source never received 10 V";

    tavix.signal(SIGTERM);
    EXPECT_EQ(tavix.waitFor(30), 0);
    sim.closeInput();
    const std::string report = sim.readLine();
    EXPECT_EQ(report.substr(0, report.find(" source-actual=")),
              "terminals=open source=0 high-voltage=off current=off high-current=off "
              "resistance=off cl=off time-marker=off");
    EXPECT_EQ(sim.waitFor(10), 0);
  }
  kill(xvfb.pid, SIGTERM);
  waitpid(xvfb.pid, nullptr, 0);
  const std::string activity = readFile((dir / "TavixPlusAct.log").string());
  EXPECT_NE(activity.find("TavixPlus starting up"), std::string::npos) << activity;
  EXPECT_NE(activity.find("TavixPlus closing down"), std::string::npos) << activity;
}

// A point of the 800 x 600 panel on the 1024 x 768 screen, where the panel is scaled by 1.28.
std::string screenPoint(int x, int y) {
  return std::to_string(x * 128 / 100) + " " + std::to_string(y * 128 / 100);
}

// Simulated resistance from the menus and the on-screen keypad: R-G-C-L, "Simulated 2-wire",
// then 1, 0 and the kR key. The unit, left as it is by a panel that is killed, reports 10 kOhm
// on the terminals.
TEST(TavixEndToEnd, TenKilohmsTypedOnTheKeypadReachTheTerminals) {
  ASSERT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "Xvfb is not installed (scripts/install-deps.sh)";
  const tavix::test::TempFolder folder("tavix-e2e-ohms");
  const std::filesystem::path dir = folder.path();
  const std::string settings = (dir / "TavixPlus.ini").string();
  const std::string frames = (dir / "frames.log").string();
  std::ofstream(settings) << "[Unit]\nTEST=0\n";
  const Display xvfb = startXvfb();
  ASSERT_FALSE(xvfb.name.empty());
  {
    ChildProcess sim({kSim, "--report", "--log", frames});
    const std::string device = sim.readLine();
    ASSERT_FALSE(device.empty());
    ChildProcess tavix({kTavix, "--device", device, "--settings", settings},
                       {.env = {"DISPLAY=" + xvfb.name, "TAVIX_CONFIG_DIR=" + dir.string(),
                                "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + dir.string()}});
    const std::string xwin = "xwininfo -display " + xvfb.name + " -root -tree";
    ASSERT_TRUE(eventually(60, [&] { return run(xwin).find("1024x768+0+0") != std::string::npos; }))
        << run(xwin);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Centres of the keys: btnRCL in the function menu, btnActRes2W in its sub-menu, then on the
    // panel btn1 and btn0 of the keypad and btnUnit2 ("kR").
    const std::string click = "DISPLAY=" + xvfb.name + " xdotool mousemove ";
    run(click + screenPoint(153, 298) + " click 1");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    run(click + screenPoint(215, 336) + " click 1");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (auto [x, y] : {std::pair{62, 407}, std::pair{62, 487}, std::pair{356, 392}}) {
      run(click + screenPoint(x, y) + " click 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // 10 kOhm on the 40 kOhm range is 250 000 millionths of full scale (0x03D090): its bytes
    // reach the parameter registers 145 to 147 of the resistance board (base 144).
    EXPECT_TRUE(eventually(20, [&] {
      const std::string log = readFile(frames);
      return log.find("48,145,3,") != std::string::npos &&
             log.find("48,146,208,") != std::string::npos &&
             log.find("48,147,144,") != std::string::npos;
    })) << "the resistance board never received 10 kOhm";

    tavix.signal(SIGKILL);
    tavix.waitFor(30);
    sim.closeInput();
    const std::string report = sim.readLine();
    EXPECT_EQ(report.substr(0, report.find(" source-actual=")),
              "terminals=connected source=0 high-voltage=off current=off high-current=off "
              "resistance=10000 cl=off time-marker=off");
    EXPECT_EQ(sim.waitFor(10), 0);
  }
  kill(xvfb.pid, SIGTERM);
  waitpid(xvfb.pid, nullptr, 0);
}

// The panel ends the driver control properly, switching every terminal off, also when its
// terminal closes (SIGHUP) and when the display goes away under it (the X server ended by a
// logout or a crash; Qt then ends the process itself).
TEST(TavixEndToEnd, EveryTerminalIsOffAfterAHangUpOrTheLossOfTheDisplay) {
  ASSERT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "Xvfb is not installed (scripts/install-deps.sh)";
  enum class Way { HangUp, DisplayGone };
  const std::pair<Way, const char*> ways[] = {{Way::HangUp, "SIGHUP"},
                                              {Way::DisplayGone, "X server killed"}};
  for (const auto& [way, name] : ways) {
    SCOPED_TRACE(name);
    const tavix::test::TempFolder folder("tavix-e2e-way");
    const std::filesystem::path dir = folder.path();
    const std::string settings = (dir / "TavixPlus.ini").string();
    const std::string frames = (dir / "frames.log").string();
    std::ofstream(settings) << "[Unit]\nTEST=0\n";
    Display display = startXvfb();
    ASSERT_FALSE(display.name.empty());
    {
      ChildProcess sim({kSim, "--report", "--log", frames});
      const std::string device = sim.readLine();
      ASSERT_FALSE(device.empty());
      ChildProcess tavix({kTavix, "--device", device, "--settings", settings},
                         {.env = {"DISPLAY=" + display.name, "TAVIX_CONFIG_DIR=" + dir.string(),
                                  "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + dir.string()}});
      const std::string xwin = "xwininfo -display " + display.name + " -root -tree";
      ASSERT_TRUE(eventually(60, [&] {
        return run(xwin).find("1024x768+0+0") != std::string::npos;
      })) << run(xwin);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      // Ten volts on DC Volts, as in the test above.
      const std::string xdo = "DISPLAY=" + display.name + " xdotool ";
      run(xdo + "mousemove 156 211 click 1");
      std::this_thread::sleep_for(std::chrono::seconds(3));
      run(xdo + "type --delay 100 10v");
      ASSERT_TRUE(eventually(20, [&] {
        const std::string log = readFile(frames);
        return log.find("48,170,76,") != std::string::npos &&
               log.find("48,171,75,") != std::string::npos &&
               log.find("48,172,64,") != std::string::npos;
      })) << "the source never received 10 V";

      if (way == Way::HangUp) {
        tavix.signal(SIGHUP);
        EXPECT_EQ(tavix.waitFor(30), 0);
      } else {
        kill(display.pid, SIGKILL);
        waitpid(display.pid, nullptr, 0);
        display.pid = -1;
        // Qt ends the process with status 1 once it finds the display gone.
        EXPECT_EQ(tavix.waitFor(30), 1);
      }
      sim.closeInput();
      const std::string report = sim.readLine();
      EXPECT_EQ(report.substr(0, report.find(" source-actual=")),
                "terminals=open source=0 high-voltage=off current=off high-current=off "
                "resistance=off cl=off time-marker=off");
      EXPECT_EQ(sim.waitFor(10), 0);
    }
    if (display.pid > 0) {
      kill(display.pid, SIGTERM);
      waitpid(display.pid, nullptr, 0);
    }
  }
}

}  // namespace
