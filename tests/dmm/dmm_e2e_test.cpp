// The control library as a host loads it, talking to tavix-sim --meter over a real
// pseudo-terminal on real time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "automation/factory.h"
#include "automation/host_kit.h"
#include "tavix_sim_meter.h"

namespace dmm::test {
namespace {

using automation::Args;
using automation::InvokeKind;
using automation::Variant;

// Each test starts a fresh tavix-sim with wire timing and a meter log. Port 1 is routed to the
// simulator's pty, and the control is created by its registered name, as a host would do.
class MeterOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath_ = ::testing::TempDir() + "dmm_e2e_meter.log";
    // A log left from an earlier run would otherwise show up in log().
    std::remove(logPath_.c_str());
    std::string why;
    ASSERT_TRUE(sim_.start(std::string(TAVIX_BIN_DIR) + "/tavix-sim",
                           {"--wire-timing", "--meter-log", logPath_}, &why))
        << why;
    host_.ports.routeToDevice(1, sim_.meterPath());
    automation::Error err;
    control_ = automation::Factory::create("DMMControllers.DMMControl", host_.site, nullptr, &err);
    ASSERT_TRUE(control_) << err.description;
  }

  // Calls a member by name; returns its result code.
  int call(const char* name, Args args = {}) {
    Variant result;
    automation::Error err = control_->invokeByName(name, InvokeKind::Method, args, &result);
    EXPECT_FALSE(err) << name << ": " << err.description;
    // By-reference outputs come back through the argument list, so it is kept for checks after the
    // call.
    last_ = args;
    return result.asI4();
  }

  std::string log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TavixSimMeter sim_;
  std::string logPath_;
  automation::RealHost host_;
  automation::ControlPtr control_;
  Args last_;
};

TEST_F(MeterOnPty, ConfiguresAndReadsInBothReadModes) {
  ASSERT_EQ(call("CommOpen"), 0);
  EXPECT_EQ(call("InitialiseDMM"), 0);
  EXPECT_EQ(call("SetFunction", {Variant(int32_t{0})}), 0);
  EXPECT_EQ(call("SetIntegrationTime", {Variant(0.02)}), 0);
  for (bool lineFeed : {false, true}) {
    // 0x68030100 is LineFeedTerminated. Readings must work with and without line-feed termination.
    ASSERT_FALSE(control_->put(0x68030100, Variant::boolean(lineFeed)));
    EXPECT_EQ(call("TakeReading", {Variant(-1.0)}), 0) << lineFeed;
    // The -1.0 passed in was replaced with the meter's reading.
    EXPECT_EQ(last_.at(0).asR8(), 0.0);
    EXPECT_EQ(call("CommCheck"), 0) << lineFeed;
  }
  EXPECT_EQ(call("CommClose"), 0);
  // The log holds every line in order: the setup lines, CONFigure? checking the function, then
  // trigger, READ? and *IDN? once per mode.
  EXPECT_EQ(log(),
            "*RST\n*CLS\nSYSTem:REMote\nCONFigure:VOLTage:DC\nCONFigure?\nVOLTage:DC:NPLC 0.02\n"
            "TRIGger:SOURce IMMediate\nREAD?\n*IDN?\nTRIGger:SOURce IMMediate\nREAD?\n*IDN?\n");
}

}  // namespace
}  // namespace dmm::test
