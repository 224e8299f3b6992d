// A meter control on virtual time, its port looped back to the simulated HP34401A: each test
// sees the lines that reached the meter, when they reached it, and the codes that came back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "automation/host_kit.h"
#include "dmm/dmm_control.h"
#include "sim/hp34401a.h"
#include "tests/support/member_calls.h"

namespace dmm::test {

using ::tavix::test::call;

class DmmTest : public ::testing::Test {
 protected:
  struct Heard {
    std::string line;
    int64_t atMs;  // since the fixture's start of time
  };

  DmmTest() {
    ports_.routeToLoopback(1, meter_);
    meter_.setReading(1.2345);
    meter_.setLineLog([this](const std::string& line) {
      heard_.push_back({line, (clock_.nowUs() - startUs_) / 1000});
    });
    dmm_.initialize();
    dmm_.initProperties();
  }

  void open() { ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommOpen), DMMErr_None); }
  // Opens the port and puts the meter on DC volts, then forgets the lines that took.
  void openOnDcVolts() {
    open();
    ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_DCV), DMMErr_None);
    forget();
  }
  void forget() {
    meter_.clearLines();
    heard_.clear();
  }
  const std::vector<std::string>& lines() const { return meter_.lines(); }
  // Virtual milliseconds that `work` takes.
  template <class Work>
  int64_t msTaken(Work&& work) {
    const int64_t t0 = clock_.nowUs();
    work();
    return (clock_.nowUs() - t0) / 1000;
  }
  // Milliseconds between the lines heard at positions a and b.
  int64_t gapMs(size_t a, size_t b) const { return heard_.at(b).atMs - heard_.at(a).atMs; }

  automation::VirtualHost host_;
  platform::VirtualClock& clock_ = host_.clock;
  int64_t startUs_ = clock_.nowUs();
  platform::PollLoop& loop_ = host_.loop;
  platform::PortDirectory& ports_ = host_.ports;
  platform::HeadlessPrompts& prompts_ = host_.prompts;
  automation::BasicSite& site_ = host_.site;
  sim::Hp34401a meter_{clock_};
  DMMControl dmm_{site_};
  std::vector<Heard> heard_;
};

}  // namespace dmm::test
