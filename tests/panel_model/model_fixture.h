// The panel's model in front of the real driver control, loaded through the ProgID factory and
// wired over the loopback to the whole simulated unit, on virtual time. Every call the model
// makes to the driver is recorded on its way through, and the settings file and the activity
// log live in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/factory.h"
#include "automation/host_kit.h"
#include "panel/model/driver_dispids.h"
#include "panel/model/output_host.h"
#include "panel/model/panel_model.h"
#include "sim/simulated_unit.h"
#include "tests/support/temp_folder.h"

namespace panel::test {

// Passes every call on to the driver and remembers it (arguments as they went in). A DISPID
// may be made to fail as a call, as a control that lacks the member would.
class RecordingDispatch : public automation::Dispatch {
 public:
  struct Call {
    automation::DispId id;
    automation::Args args;
  };

  explicit RecordingDispatch(automation::Dispatch& inner) : inner_(inner) {
    subscription_ = inner_.subscribe(
        [this](const automation::EventInfo& e, automation::Args& args) { raiseEvent(e.id, args); });
  }
  ~RecordingDispatch() override { inner_.unsubscribe(subscription_); }

  const automation::TypeInfo& typeInfo() const override { return inner_.typeInfo(); }
  automation::Error invoke(automation::DispId id, automation::InvokeKind kind,
                           automation::Args& args, automation::Variant* result) override {
    calls.push_back({id, args});
    if (before) before(id);
    if (failing.count(id)) return automation::Error::of(automation::kErrMemberNotFound);
    return inner_.invoke(id, kind, args, result);
  }

  std::vector<Call> callsTo(automation::DispId id) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.id == id) out.push_back(c);
    return out;
  }
  // The DISPIDs of the calls made, in order.
  std::vector<automation::DispId> ids() const {
    std::vector<automation::DispId> out;
    for (const Call& c : calls) out.push_back(c.id);
    return out;
  }

  std::vector<Call> calls;
  std::map<automation::DispId, bool> failing;
  // Runs before a call goes on to the driver (a test's moment to change the device).
  std::function<void(automation::DispId)> before;

 private:
  automation::Dispatch& inner_;
  uint64_t subscription_ = 0;
};

inline double argDouble(const automation::Variant& v) {
  return v.to(automation::VarType::R8)->asR8();
}
inline int argInt(const automation::Variant& v) {
  return v.to(automation::VarType::I4)->asI4();
}

class ModelFixture : public ::testing::Test, protected automation::VirtualHost {
 protected:
  ModelFixture() {
    settingsFile = folder_.file("TavixPlus.ini");
    logFile = folder_.file("TavixPlusAct.log");
    setenv("TAVIX_SETTINGS_FILE", settingsFile.c_str(), 1);
    setenv("TAVIX_CONFIG_DIR", folder_.path().c_str(), 1);
    unsetenv("TAVIX_DEBUG_MASK");
    // The driver's debug message box stays quiet.
    writeSettings("[Unit]\nDebug=128\n");
    unit.controller().setWireTiming(true);
    ports.routeToLoopback(1, unit);
    automation::Error err;
    control_ = automation::Factory::create("PrjKVTavixPlus.KVTavixPlus", site, nullptr, &err);
    EXPECT_TRUE(control_) << err.number << " " << err.description;
    if (!control_) return;
    recorder_ = std::make_unique<RecordingDispatch>(*control_);
    model_ = std::make_unique<PanelModel>(*recorder_, prompts, host, logFile);
    model_->report.setClock([] { return std::string("2024-05-01T12:00:00"); });
  }
  ~ModelFixture() override {
    // The model and the control go before the site, the ports and the simulated unit.
    model_.reset();
    recorder_.reset();
    control_.reset();
    unsetenv("TAVIX_SETTINGS_FILE");
    unsetenv("TAVIX_CONFIG_DIR");
  }

  void writeSettings(const std::string& text) { std::ofstream(settingsFile) << text; }

  // The program's start: texts, unit start-up (demo mode when asked) and the first function,
  // as the panel's first activation leaves it. What start-up said is forgotten.
  void start(bool demo = false) {
    if (demo) writeSettings("[Unit]\nDebug=128\nTEST=2\n");
    model().fillTextTable();
    const StartResult r = model().runUnitStartup(settingsFile);
    ASSERT_EQ(r.code, 0);
    ASSERT_FALSE(r.endProgram);
    ASSERT_EQ(state().gUnitConnected, !demo);
    forget();
  }
  // Selects a function as the menu does: all off, value and deviation 0, then the selection.
  void select(uint8_t function, int16_t scopeMode = 0) {
    model().hw.hwTerminalsAllOff();
    state().gOutputValue = 0;
    state().gDevPPM = 0;
    ASSERT_EQ(cal().gfSelectFunction(function, scopeMode), 0);
  }
  // Sets a value, confirming whatever is asked; the test forgets the calls it made.
  void setConfirmed(double value) {
    host.answers.assign(4, true);
    bool changed = false;
    ASSERT_EQ(cal().gfSetOutputValue(value, changed), 0) << value;
    host.answers.clear();
    forget();
  }
  int16_t set(double value, bool* changedOut = nullptr) {
    bool changed = false;
    const int16_t r = cal().gfSetOutputValue(value, changed);
    if (changedOut) *changedOut = changed;
    return r;
  }
  void forget() {
    recorder().calls.clear();
    host.asked.clear();
    host.busyWhileAsked.clear();
    prompts.shown.clear();
    unit.voltageSource().clearCommands();
  }

  // The voltage source's output: DAC code signed by its polarity, and its board range.
  int64_t sourceCode() { return unit.voltageSource().signedDacCode(); }
  uint8_t sourceRange() { return unit.voltageSource().range(); }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& p : prompts.shown)
      if (p.kind == "message") out.push_back(p.title + ": " + p.text);
    return out;
  }
  std::string logText() const {
    std::ifstream in(logFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  PanelModel& model() { return *model_; }
  Calibrator& cal() { return model_->calibrator; }
  OutputState& state() { return model_->state; }
  RecordingDispatch& recorder() { return *recorder_; }
  automation::Dispatch& control() { return *control_; }

  sim::SimulatedUnit unit{clock};
  HeadlessOutputHost host{loop};
  std::string settingsFile;
  std::string logFile;

 private:
  ::tavix::test::TempFolder folder_{"tavix-panel"};
  automation::ControlPtr control_;
  std::unique_ptr<RecordingDispatch> recorder_;
  std::unique_ptr<PanelModel> model_;
};

}  // namespace panel::test
