// tavix-verify as a user runs it, on real time, against tavix-sim's calibrated unit and its
// multimeter on real pseudo-terminals; then its report of that run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

using tavix::test::ChildProcess;

constexpr auto kWait = std::chrono::milliseconds(5000);  // generous: the machine is shared

std::string bin(const std::string& name) {
  return std::string(TAVIX_BIN_DIR) + "/" + name;
}

constexpr const char* kProcedure = R"(title = "two points"
[meter]
identity = "HEWLETT-PACKARD,34401A"
[defaults]
settle = 0.2
readings = 2
nplc = 1
[[point]]
function = "DCV"
range = 10
nominal = 10
limit = { reading = 0.0035, range = 0.0005 }
[[point]]
function = "FOHMS"
range = 1000
nominal = 1000
limit = { reading = 0.010, range = 0.001 }
)";

TEST(VerifyOnDevices, VerifiesTheSimulatedMeterOverPseudoTerminalsAndReportsTheRun) {
  tavix::test::TempFolder folder("tavix-verify-e2e");
  std::ofstream(folder.file("two.toml")) << kProcedure;
  ChildProcess sim({bin("tavix-sim"), "--meter", "--calibrated", "--wire-timing"},
                   ChildProcess::Options{.graceAtEnd = std::chrono::seconds(1)});
  const std::string unit = sim.readLine(kWait);
  const std::string meter = sim.readLine(kWait);
  ASSERT_EQ(unit.rfind("/dev/", 0), 0u) << unit;
  ASSERT_EQ(meter.rfind("/dev/", 0), 0u) << meter;

  ChildProcess run({bin("tavix-verify"), "run", folder.file("two.toml"), "--device", unit,
                    "--meter-device", meter, "--db", folder.file("v.db"), "--settings",
                    folder.file("TavixPlus.ini"), "--operator", "e2e"},
                   ChildProcess::Options{.errors = ChildProcess::Errors::WithOutput});
  // Its few lines fit the pipe: it ends without anyone reading them.
  const int status = run.waitFor(90);
  const std::string out = run.readRest();
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[1/2] as found: DCV 10 V: pass"), std::string::npos) << out;
  EXPECT_NE(out.find("[2/2] as found: FOHMS 1000 Ω: pass"), std::string::npos) << out;

  ChildProcess report(
      {bin("tavix-verify"), "report", "1", "--db", folder.file("v.db"), "--out", folder.path()},
      ChildProcess::Options{.errors = ChildProcess::Errors::WithOutput});
  EXPECT_EQ(report.waitFor(30), 0);
  EXPECT_EQ(report.readRest(), folder.file("run-1.html") + "\n" + folder.file("run-1.csv") + "\n");
  std::ifstream html(folder.file("run-1.html"));
  const std::string page((std::istreambuf_iterator<char>(html)), {});
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("e2e"), std::string::npos);
  sim.closeInput();
}

}  // namespace
