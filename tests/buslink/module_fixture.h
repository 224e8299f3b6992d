// A bus control on the simulated bus controller with simulated modules on its bus, an empty
// module registry, and a definitions file written by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bexa_fixture.h"
#include "buslink/thread_state.h"
#include "sim/bus_module.h"

namespace bexa::test {

// A module whose one kind of command returns the sum of its first two parameters in B+1 and
// their difference in B+2.
class TestModule : public sim::BusModule {
 public:
  TestModule(sim::ModuleBus& bus, platform::Clock& clock, uint8_t ident, uint8_t instance = 1)
      : BusModule(bus, clock, Identity{ident, instance, 3, 2, 1}) {}

 protected:
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override {
    results[0] = static_cast<uint8_t>(params[0] + params[1]);
    results[1] = static_cast<uint8_t>(params[0] - params[1]);
    return code != 0xEE;
  }
};

class ModuleFixture : public BexaFixture {
 protected:
  ModuleFixture() {
    threadState().registry = ModuleRegistry{};
    threadState().settingsPath = iniPath_;
  }
  ~ModuleFixture() override {
    modules_.clear();
    std::remove(iniPath_.c_str());
    threadState().registry = ModuleRegistry{};
  }
  void SetUp() override { open(1); }

  void useDefinitions(const std::string& text) {
    std::ofstream(iniPath_, std::ios::binary | std::ios::trunc) << text;
  }

  TestModule& fixedModule(uint8_t ident, uint8_t base, uint8_t instance = 1) {
    modules_.push_back(std::make_unique<TestModule>(controller.bus(), clock, ident, instance));
    modules_.back()->placeAt(base);
    return *modules_.back();
  }
  TestModule& dynamicModule(uint8_t ident, uint8_t instance) {
    modules_.push_back(std::make_unique<TestModule>(controller.bus(), clock, ident, instance));
    modules_.back()->setDynamic(true);
    return *modules_.back();
  }

  // The register accesses that reached the controller: "W65=7" for a write of 7 to 65, "R71"
  // for a read of 71, "C37" for any other command byte.
  std::vector<std::string> accesses() const {
    std::vector<std::string> out;
    for (const std::string& f : controller.frames()) {
      auto b = [&](size_t i) { return std::to_string(static_cast<uint8_t>(f[i])); };
      uint8_t cmd = static_cast<uint8_t>(f[0]);
      if (cmd == 0x30)
        out.push_back("W" + b(1) + "=" + b(2));
      else if (cmd == 0x31)
        out.push_back("R" + b(1));
      else
        out.push_back("C" + b(0));
    }
    return out;
  }

  std::vector<TraceLine> tracesWithModule() const {
    std::vector<TraceLine> out;
    for (const auto& t : traces)
      if (t.module != "(Internal)") out.push_back(t);
    return out;
  }

  std::vector<std::unique_ptr<TestModule>> modules_;

 private:
  // One file per test, so that tests running side by side never share one.
  static std::string uniquePath() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "x";
    for (char& c : name)
      if (c == '/') c = '_';
    return ::testing::TempDir() + "bexa_" + name + ".ini";
  }
  std::string iniPath_ = uniquePath();
};

using Accesses = std::vector<std::string>;

}  // namespace bexa::test
