// The driver control's surface: the method frame's traces and pre-checks, read-only
// properties, events across instances, the password in traces, About.
#include <gtest/gtest.h>

#include "automation/property_bag.h"
#include "driver/driver_state.h"
#include "tests/driver/driver_fixture.h"
#include "tests/support/member_calls.h"

namespace driver::test {

using ::tavix::test::call;
namespace {

using automation::Args;
using automation::Variant;

class DriverControl : public DriverFixture {};

// A few methods, each with the lines a call writes at a mask that traces method calls.
struct TracedCall {
  const char* label;
  std::function<uint8_t(KVTavixPlus&)> call;
  uint8_t result;
  DebugLine entry, exit;
};

std::vector<TracedCall> tracedCalls() {
  return {
      {"GetLocale",
       [](KVTavixPlus& d) {
         uint8_t locale = 9;
         return call(d, kDispGetLocale, locale);
       },
       0,
       {">GetLocale", "", ""},
       {"<GetLocale", "Locale=0", "0"}},
      {"FunctionGetName",
       [](KVTavixPlus& d) {
         std::string name;
         return call(d, kDispFunctionGetName, 1, name);
       },
       0,
       {">FunctionGetName", "Func=1", ""},
       {"<FunctionGetName", "Name=\"DC Volts (2 wire)\"", "0"}},
      {"TerminalSetOutput",
       [](KVTavixPlus& d) { return call(d, kDispTerminalSetOutput, 1, 2.5, true, false); },
       15,
       {">TerminalSetOutput", "Term=1,Output=2.5,UseRamping=True,DisplayRamping=False", ""},
       {"<TerminalSetOutput", "", "15"}},
      {"GetTemperature",
       [](KVTavixPlus& d) {
         double degC = 21.5;
         return call(d, kDispGetTemperature, 2, degC);
       },
       1,
       {">GetTemperature", "Source=2", ""},
       {"<GetTemperature", "fdDegC=21.5", "1"}},
  };
}

TEST_F(DriverControl, TheMaskDecidesWhereMethodTracesGo) {
  struct MaskCase {
    int mask;
    bool events;
    bool boxes;
  };
  for (MaskCase m :
       {MaskCase{0, false, false}, MaskCase{129, true, false}, MaskCase{1, true, true}}) {
    SCOPED_TRACE("mask " + std::to_string(m.mask));
    setDebugMask(m.mask);
    KVTavixPlus& d = makeDriver();
    Heard& h = heard(heardCount() - 1);
    for (const TracedCall& c : tracedCalls()) {
      SCOPED_TRACE(c.label);
      h.debug.clear();
      prompts.shown.clear();
      EXPECT_EQ(c.call(d), c.result);
      if (m.events)
        EXPECT_EQ(h.debug, (std::vector<DebugLine>{c.entry, c.exit}));
      else
        EXPECT_TRUE(h.debug.empty());
      if (m.boxes) {
        EXPECT_EQ(
            messageBoxes(),
            (std::vector<std::string>{
                "Debug: F: " + c.entry.method + "\rP: " + c.entry.params + "\rR: ",
                "Debug: F: " + c.exit.method + "\rP: " + c.exit.params + "\rR: " + c.exit.ret}));
      } else {
        EXPECT_TRUE(messageBoxes().empty());
      }
    }
    // Never traced, at any mask.
    h.debug.clear();
    prompts.shown.clear();
    std::string text;
    EXPECT_EQ(call(d, kDispTranslateErrorCode, 11, text), 0);
    EXPECT_EQ(text, "Invalid Terminal. {11}");
    EXPECT_TRUE(h.debug.empty());
    EXPECT_TRUE(prompts.shown.empty());
  }
}

TEST_F(DriverControl, TheEnvironmentOverridesTheSettingsFileMask) {
  setDebugMask(0);
  setenv("TAVIX_DEBUG_MASK", "129", 1);
  KVTavixPlus& d = makeDriver();
  unsetenv("TAVIX_DEBUG_MASK");
  EXPECT_EQ(call(d, kDispDisconnect), 0);
  EXPECT_EQ(heard().debug,
            (std::vector<DebugLine>{{">Disconnect", "", ""}, {"<Disconnect", "", "0"}}));
  EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(DriverControl, PreChecksRefuseBeforeTheOperation) {
  KVTavixPlus& d = makeDriver();
  uint8_t func = 0;
  double value = 0;
  // Before Connect: no link.
  EXPECT_EQ(call(d, kDispTerminalGetFunction, 1, func), 15);
  EXPECT_EQ(call(d, kDispTerminalsAllOff, true), 15);
  EXPECT_EQ(call(d, kDispCalSetFactor, 1, 2, 3, 4, 1.0), 15);
  EXPECT_EQ(call(d, kDispStartupUnit, false), 15);
  EXPECT_EQ(d.State(), 0);
  // The state and calibration checks look at the unit state only.
  EXPECT_EQ(call(d, kDispGetTemperature, 0, value), 1);
  EXPECT_EQ(call(d, kDispCalGetFunction, func), 1);
  EXPECT_EQ(call(d, kDispLeaveCalMode), 1);

  ASSERT_EQ(call(d, kDispConnect), 0);
  EXPECT_TRUE(d.Connected());
  EXPECT_EQ(call(d, kDispTerminalGetFunction, 1, func), 19);
  EXPECT_EQ(call(d, kDispTerminalSetOutput, 1, 1.0, true, true), 19);
  EXPECT_EQ(call(d, kDispCalGetFactor, 1, 2, 3, 4, value), 19);

  // A unit that runs passes the checks; the calibration check then wants calibration mode.
  driverState().unitState = kUnitRunning;
  EXPECT_EQ(call(d, kDispCalGetFunction, func), 7);
  driverState().unitState = kUnitStopped;

  // Disconnect leaves the state alone but every running check fails with 15 again.
  EXPECT_EQ(call(d, kDispDisconnect), 0);
  EXPECT_FALSE(d.Connected());
  EXPECT_EQ(call(d, kDispTerminalGetFunction, 1, func), 15);
}

TEST_F(DriverControl, OptionalParametersTakeTheirDefaults) {
  KVTavixPlus& d = makeDriver();
  struct Case {
    automation::DispId id;
    Args args;
  };
  const Case cases[] = {
      {kDispStartupUnit, {}},
      {kDispTerminalOff, {Variant(uint8_t{1})}},
      {kDispTerminalsAllOff, {}},
      {kDispTerminalSetOutput, {Variant(uint8_t{1}), Variant(2.0)}},
  };
  for (auto c : cases) {
    Variant result;
    ASSERT_FALSE(d.call(c.id, c.args, &result)) << c.id;
    EXPECT_EQ(result, Variant(uint8_t{15})) << c.id;
  }
}

TEST_F(DriverControl, ReadOnlyPropertiesRefuseWrites) {
  const automation::DispId readOnly[] = {kDispState, kDispConnected, kDispInCalMode,
                                         kDispStartupProgressPct};
  KVTavixPlus& running = makeDriver();
  for (auto id : readOnly) {
    EXPECT_EQ(running.put(id, Variant(uint8_t{1})).number, 382) << id;
  }
  site.setUserMode(false);
  KVTavixPlus& designing = makeDriver();
  for (auto id : readOnly) {
    EXPECT_EQ(designing.put(id, Variant(uint8_t{1})).number, 387) << id;
  }
  // Connect is refused while designing.
  Args none;
  EXPECT_EQ(designing.call(kDispConnect, none).number, 387);
  EXPECT_FALSE(running.Connected());
}

TEST_F(DriverControl, TheNewestInstanceHearsTheEventsAndResetsTheState) {
  setDebugMask(129);
  KVTavixPlus& first = makeDriver();
  driverState().unitState = kUnitRunning;
  KVTavixPlus& second = makeDriver();
  EXPECT_EQ(first.State(), 0);

  EXPECT_EQ(call(first, kDispDisconnect), 0);
  EXPECT_TRUE(heard(0).debug.empty());
  EXPECT_EQ(heard(1).debug.size(), 2u);

  // The older instance ending leaves the newer one listening.
  endDriver(0);
  heard(1).debug.clear();
  EXPECT_EQ(call(second, kDispDisconnect), 0);
  EXPECT_EQ(heard(1).debug.size(), 2u);
}

TEST_F(DriverControl, ThePasswordNeverReachesATrace) {
  setDebugMask(1);
  KVTavixPlus& d = makeDriver();
  ASSERT_EQ(call(d, kDispSetCalPassword, "Top Secret"), 0);
  std::string password;
  ASSERT_EQ(call(d, kDispGetCalPassword, password), 0);
  EXPECT_EQ(password, "top secret");
  EXPECT_EQ(heard().debug, (std::vector<DebugLine>{{">SetCalPassword", "Pwd=\"****\"", ""},
                                                   {"<SetCalPassword", "", "0"},
                                                   {">GetCalPassword", "", ""},
                                                   {"<GetCalPassword", "Pwd=\"****\"", "0"}}));
  for (const auto& box : messageBoxes()) EXPECT_EQ(box.find("ecret"), std::string::npos) << box;
  // The password itself is kept, in the settings file.
  EXPECT_NE(readSettings().find("Password=top secret"), std::string::npos);
  ASSERT_EQ(call(d, kDispResetCalPassword), 0);
  ASSERT_EQ(call(d, kDispGetCalPassword, password), 0);
  EXPECT_EQ(password, "brev");
}

TEST_F(DriverControl, LocaleIsSavedAndSwitchesTexts) {
  KVTavixPlus& d = makeDriver();
  EXPECT_EQ(call(d, kDispSetLocale, 2), 8);
  ASSERT_EQ(call(d, kDispSetLocale, 1), 0);
  uint8_t locale = 0;
  ASSERT_EQ(call(d, kDispGetLocale, locale), 0);
  EXPECT_EQ(locale, 1);
  std::string text;
  EXPECT_EQ(call(d, kDispTranslateErrorCode, 15, text), 0);
  EXPECT_EQ(text, "Отсутствует связь с устройством. {15}");
  EXPECT_NE(readSettings().find("Locale=1"), std::string::npos);
}

TEST_F(DriverControl, DefaultTerminalsFromTheSettingsFileAreTakenAtStart) {
  writeSettings("[Default Terminals]\nFunction4=2\nFunction1=2\n");
  KVTavixPlus& d = makeDriver();
  uint8_t term = 0;
  ASSERT_EQ(call(d, kDispFunctionGetDefaultTerminal, 4, term), 0);
  EXPECT_EQ(term, 2);
  // Terminal 2 is not valid for function 1: the built-in default stays.
  ASSERT_EQ(call(d, kDispFunctionGetDefaultTerminal, 1, term), 0);
  EXPECT_EQ(term, 1);
}

TEST_F(DriverControl, AboutShowsTheUnitAndEveryBoard) {
  KVTavixPlus& d = makeDriver();
  ASSERT_EQ(call(d, kDispAboutBox), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "about");
  EXPECT_EQ(prompts.shown[0].title, "About Vantrel Tavix");
  const std::string& text = prompts.shown[0].text;
  EXPECT_EQ(text.rfind("Software Driver\nV 1.0.0\nCopyright ", 0), 0u) << text;
  EXPECT_NE(text.find("\nModules\nID  Address  Version\n[ ] HI-V\n[ ] HI-I\n[ ] VOLT\n[ ] AC\n"
                      "[ ] CURR\n[ ] MAT\n[ ] TERM\n[ ] RES\n[ ] C&L\n[ ] SCOPE100\n"
                      "[ ] ACHIFREQ"),
            std::string::npos)
      << text;
}

TEST_F(DriverControl, CommPortWritesReachTheBusControlAndTheSettingsFile) {
  KVTavixPlus& d = makeDriver();
  EXPECT_EQ(d.CommPortSettings(), "115200,n,8,1");
  ASSERT_FALSE(d.put(kDispCommPort, Variant(int16_t{3})));
  ASSERT_FALSE(d.put(kDispDMMCommPort, Variant(int16_t{4})));
  EXPECT_EQ(d.CommPort(), 3);
  const std::string file = readSettings();
  EXPECT_NE(file.find("Port=3"), std::string::npos) << file;
  EXPECT_NE(file.find("DMM Port=4"), std::string::npos) << file;
  // With nothing behind port 3 the link cannot open.
  EXPECT_EQ(call(d, kDispConnect), 9);
}

TEST_F(DriverControl, PersistedPropertiesTravelWithTheHostForm) {
  KVTavixPlus& first = makeDriver();
  first.setEnabled(true);
  automation::MemoryPropertyBag bag;
  first.writeProperties(bag);
  // Only what differs from its default is stored.
  EXPECT_EQ(bag.values().size(), 1u);
  EXPECT_EQ(bag.values().at("Enabled"), Variant::boolean(true));

  driverState().unitState = kUnitRunning;
  automation::ControlPtr loaded(new KVTavixPlus(site));
  loaded->initialize();
  loaded->readProperties(bag);
  auto& second = static_cast<KVTavixPlus&>(*loaded);
  EXPECT_TRUE(second.Enabled());
  // The live values are the process's, reset by the new instance.
  EXPECT_EQ(second.State(), 0);
}

TEST_F(DriverControl, EveryMemberOfTheInterfaceRunsInItsFrame) {
  setDebugMask(129);
  KVTavixPlus& d = makeDriver();
  for (const auto& m : d.typeInfo().members) {
    if (m.kind != automation::MemberKind::Method || m.id == kDispTranslateErrorCode) continue;
    SCOPED_TRACE(m.name);
    heard().debug.clear();
    Args args;
    for (const auto& p : m.params) args.push_back(*Variant(uint8_t{0}).to(p.type));
    ASSERT_FALSE(d.call(m.id, args));
    ASSERT_GE(heard().debug.size(), 2u);
    EXPECT_EQ(heard().debug.front().method, ">" + m.name);
    EXPECT_EQ(heard().debug.back().method, "<" + m.name);
  }
}

}  // namespace
}  // namespace driver::test
