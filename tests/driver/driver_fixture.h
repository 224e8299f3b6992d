// A driver control on virtual time, its bus control loaded through the ProgID factory and wired
// over the loopback to the simulated bus controller (port 1), with a settings file of the
// test's own and every event the control raises recorded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "automation/host_kit.h"
#include "driver/bexa_channel.h"
#include "driver/driver_state.h"
#include "driver/kvtavixplus.h"
#include "sim/bus_controller.h"
#include "tests/support/temp_folder.h"

namespace driver::test {

struct DebugLine {
  std::string method;
  std::string params;
  std::string ret;
  bool operator==(const DebugLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DebugLine& l) {
  return os << "{" << l.method << " | " << l.params << " | " << l.ret << "}";
}

// What one control instance heard.
struct Heard {
  std::vector<DebugLine> debug;
  std::vector<int> errors;
};

class DriverFixture : public ::testing::Test, protected automation::VirtualHost {
 protected:
  DriverFixture() {
    settingsFile = folder_.file("TavixPlus.ini");
    setenv("TAVIX_SETTINGS_FILE", settingsFile.c_str(), 1);
    unsetenv("TAVIX_DEBUG_MASK");
    controller.setWireTiming(true);
    ports.routeToLoopback(1, controller);
    ports.routeToDevice(3, folder_.file("no-such-port"));
    setEchoRandomSource([] { return 0.5; });
  }
  ~DriverFixture() override {
    // Ends every control before the site, the ports and the simulated controller go.
    controls_.clear();
    setEchoRandomSource({});
    unsetenv("TAVIX_SETTINGS_FILE");
  }

  void writeSettings(const std::string& text) { std::ofstream(settingsFile) << text; }
  std::string readSettings() const {
    std::ifstream in(settingsFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void setDebugMask(int mask) { writeSettings("[Unit]\nDebug=" + std::to_string(mask) + "\n"); }

  // A new control instance, created as a host creates it, with its events recorded.
  KVTavixPlus& makeDriver() {
    auto heard = std::make_unique<Heard>();
    automation::ControlPtr c(new KVTavixPlus(site));
    Heard* h = heard.get();
    c->subscribe([h](const automation::EventInfo& e, automation::Args& args) {
      if (e.name == "OnDebug")
        h->debug.push_back({args[0].asStr(), args[1].asStr(), args[2].asStr()});
      else if (e.name == "Error")
        h->errors.push_back(args[0].to(automation::VarType::I4)->asI4());
    });
    c->initialize();
    c->initProperties();
    heard_.push_back(std::move(heard));
    controls_.push_back(std::move(c));
    return static_cast<KVTavixPlus&>(*controls_.back());
  }
  void endDriver(size_t index) { controls_.at(index).reset(); }
  Heard& heard(size_t index = 0) { return *heard_.at(index); }
  size_t heardCount() const { return heard_.size(); }

  std::vector<std::string> messageBoxes() const {
    std::vector<std::string> out;
    for (const auto& p : prompts.shown)
      if (p.kind == "message") out.push_back(p.title + ": " + p.text);
    return out;
  }
  double elapsedSeconds(int64_t startUs) const { return (clock.nowUs() - startUs) / 1e6; }

  sim::BusController controller{clock};
  std::string settingsFile;

 private:
  ::tavix::test::TempFolder folder_{"tavix-driver"};
  std::vector<std::unique_ptr<Heard>> heard_;
  std::vector<automation::ControlPtr> controls_;
};

}  // namespace driver::test
