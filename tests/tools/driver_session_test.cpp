// tavixctl hosting the driver control (its default) on the simulated unit, with the driver's
// method trace switched on for the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"
#include "tools/tavixctl/host.h"

namespace tavixctl {
namespace {

// Runs tavixctl in the same process against the simulated unit, with a settings file that lives in
// a temporary folder of this test.
class DriverSession : public ::testing::Test {
 protected:
  std::string run(std::vector<std::string> args, int* status) {
    // Every run through here uses the temporary settings file and the simulation; callers pass
    // only the options and calls that differ.
    args.insert(args.begin(), {"--settings", settingsFile(), "--simulate"});
    std::istringstream in;
    std::ostringstream out, err;
    *status = runTavixctl(args, {in, out, err});
    // Any text on the error stream, warnings included, fails the test.
    EXPECT_EQ(err.str(), "");
    return out.str();
  }
  std::string settingsFile() const { return folder_.file("TavixPlus.ini"); }
  std::string settingsText() const {
    std::ifstream in(settingsFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  tavix::test::TempFolder folder_{"tavixctl"};
};

// With the trace mask 129, the driver logs ">Name inputs" before each call and "<Name outputs
// code" after it as OnDebug events. These lines print ahead of the host's own "->" result line.
TEST_F(DriverSession, TracesEachCallAndTranslatesItsCode) {
  int status = -1;
  std::string out =
      run({"--trace", "129", "Connect", "TerminalGetFunction 1", "TranslateErrorCode 19"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "OnDebug >Connect  \n"
            "OnDebug <Connect  0\n"
            "Connect -> 0\n"
            "OnDebug >TerminalGetFunction Term=1 \n"
            "OnDebug <TerminalGetFunction Func=0 19\n"
            "TerminalGetFunction -> 19 FuncCode=0\n"
            "TranslateErrorCode -> 0 SDesc=\"Unit is not running. {19}\"\n");
  // The mask was the run's own: the settings file does not hold it.
  EXPECT_EQ(settingsText().find("Debug"), std::string::npos);
  // The mask is not left in the process environment after the run either.
  EXPECT_EQ(std::getenv("TAVIX_DEBUG_MASK"), nullptr);
}

// SetLocale 1 switches TranslateErrorCode to Russian texts for the rest of the session; the code
// in braces stays the same.
TEST_F(DriverSession, RussianTextsAfterSetLocale) {
  int status = -1;
  std::string out = run({"SetLocale 1", "Connect", "TerminalGetFunction 1", "TranslateErrorCode 19",
                         "TranslateErrorCode 15"},
                        &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "SetLocale -> 0\n"
            "Connect -> 0\n"
            "TerminalGetFunction -> 19 FuncCode=0\n"
            "TranslateErrorCode -> 0 SDesc=\"Устройство не запущено. {19}\"\n"
            "TranslateErrorCode -> 0 SDesc=\"Отсутствует связь с устройством. {15}\"\n");
}

// 300 lies outside the 0..255 range the message names, so the run ends with status 2 before any
// call. runTavixctl is called directly here, so --simulate is not added.
TEST_F(DriverSession, ATraceThatIsNoMaskRunsNothing) {
  int status = -1;
  std::istringstream in;
  std::ostringstream out, err;
  status = runTavixctl({"--settings", settingsFile(), "--trace", "300", "Connect"}, {in, out, err});
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("--trace for driver needs a mask from 0 to 255"), std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace tavixctl
