// A bus control on virtual time, wired over the loopback either to the simulated bus controller
// or to a scripted device that answers each frame with bytes a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "automation/host_kit.h"
#include "buslink/bexa_control.h"
#include "buslink/serial_link.h"
#include "platform/bus_controller.h"
#include "platform/loopback_port.h"
#include "sim/bus_controller.h"
#include "tests/support/member_calls.h"

namespace bexa::test {

using ::tavix::test::call;

// Answers the n-th frame with the n-th scripted reply (nothing when the script has run out).
class ScriptedDevice : public platform::LoopbackDevice {
 public:
  void attached(platform::LoopbackWire& wire, const platform::SerialSettings&) override {
    wire_ = &wire;
  }
  void detached() override { wire_ = nullptr; }
  void receivedFromHost(std::string_view bytes) override {
    frames.emplace_back(bytes);
    if (replies.empty()) return;
    std::string r = replies.front();
    replies.pop_front();
    if (wire_ && !r.empty()) wire_->sendToHost(r, 50);
  }
  platform::LoopbackWire* wire() { return wire_; }

  std::deque<std::string> replies;
  std::vector<std::string> frames;

 private:
  platform::LoopbackWire* wire_ = nullptr;
};

struct TraceLine {
  int level;
  std::string module;
  std::string msg;
};

class BexaFixture : public ::testing::Test, protected automation::VirtualHost {
 protected:
  BexaFixture() {
    ports.routeToLoopback(1, controller);
    ports.routeToLoopback(2, scripted);
  }
  ~BexaFixture() override {
    control.reset();
    bexa::CommsClose();
  }

  // A new control, with every event it raises recorded.
  automation::ControlPtr makeControl() {
    automation::ControlPtr c(new BexaControl(site));
    c->initialize();
    c->initProperties();
    c->subscribe([this](const automation::EventInfo& e, automation::Args& args) {
      if (e.name == "OnDebug")
        traces.push_back({args[0].to(automation::VarType::I4)->asI4(), args[1].asStr(),
                          args[2].asStr()});
      else if (e.name == "OnMSRQ")
        ++serviceRequests;
    });
    return c;
  }
  BexaControl& bexa() { return static_cast<BexaControl&>(*control); }

  // Opens port 1 (the simulated controller) or 2 (the scripted device).
  void open(int16_t port = 1) {
    bexa().setCommPort(port);
    ASSERT_EQ(call(bexa(), kDispCommsOpen), 0);
    traces.clear();
  }

  std::vector<std::string> tracesAt(int level) const {
    std::vector<std::string> out;
    for (const auto& t : traces)
      if (t.level == level) out.push_back(t.msg);
    return out;
  }
  int64_t elapsedMs(int64_t startUs) const { return (clock.nowUs() - startUs) / 1000; }

  sim::BusController controller{clock};
  ScriptedDevice scripted;
  automation::ControlPtr control = makeControl();
  std::vector<TraceLine> traces;
  int serviceRequests = 0;
};

inline std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}

}  // namespace bexa::test
