// The command line: a dry run lists what would be set and measured and touches nothing; a
// command line that is not right is refused with its reason.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>

#include <sstream>

#include "tests/support/temp_folder.h"
#include "tools/verify/program.h"

namespace verify {
namespace {

TEST(Program, ADryRunListsEveryPointAndStoresNothing) {
  tavix::test::TempFolder folder("tavix-verify-dry");
  std::ostringstream out, err;
  const int status =
      runVerify({"run", "hp34401a", "--dry-run", "--db", folder.file("v.db")}, out, err);
  EXPECT_EQ(status, kExitPassed) << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("[1/53] Zero DCV 100 mV: calibrator function 1 terminal 1 range 1 output 0"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("DCV 1000 V: skipped (above 30 V: needs --allow-high-voltage)"),
            std::string::npos);
  EXPECT_NE(text.find("FREQ 100000 Hz: skipped (the calibrator's AC Volts"), std::string::npos);
  EXPECT_NE(text.find("nothing was set or stored"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.file("v.db")));
}

struct BadLine {
  std::vector<std::string> args;
  const char* message;
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsRefusedWithItsReason) {
  unsetenv("TAVIX_METER_SECURITY_CODE");
  std::ostringstream out, err;
  EXPECT_EQ(runVerify(GetParam().args, out, err), kExitUsage);
  EXPECT_NE(err.str().find(GetParam().message), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(
        BadLine{{}, "no command"}, BadLine{{"verify"}, "unknown command verify"},
        BadLine{{"run", "hp34401a"}, "run needs --simulate, or --device PATH and --meter-device"},
        BadLine{{"run", "hp34401a", "--device", "/dev/null"}, "needs both --device PATH and"},
        BadLine{{"run", "hp34401a", "--simulate", "--resume", "x"}, "--resume needs a run number"},
        BadLine{{"run", "hp34401a", "--simulate", "--humidity", "120"}, "relative humidity"},
        BadLine{{"run", "no-such-procedure", "--simulate"}, "cannot read no-such-procedure"},
        BadLine{{"report", "0"}, "report needs a run number"},
        BadLine{{"list", "extra"}, "list takes no arguments"},
        BadLine{{"run", "hp34401a", "--simulate", "--adjust"},
                "--adjust needs the meter's security code"},
        BadLine{{"run", "hp34401a", "--bogus"}, "unknown option --bogus"}));

}  // namespace
}  // namespace verify
