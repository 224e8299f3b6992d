// The function menus: which key selects which function and how, Main Menu, the sub-menu of the
// present function opening first, presses while one is being handled, Options and Exit, and
// failures of the program's actions. Screenshots go to TAVIX_SCREENSHOT_DIR.
#include <QApplication>
#include <QtTest/QTest>

#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "panel/qt/function_menus.h"
#include "panel/qt/key_button.h"
#include "panel/qt/panel_style.h"
#include "panel_views_support.h"

namespace panel {
namespace {

using test::ModalScript;

// One call of the select action as it was seen: the function code, the scope-mode flag, whether
// the chosen key showed the chosen colour, and the cursor at that moment. The defaulted == lets
// whole vectors of selections be compared.
struct Selection {
  int code;
  bool scopeMode;
  bool keyPainted;
  Qt::CursorShape cursor;
  bool operator==(const Selection&) const = default;
};

class FunctionMenusTest : public ::testing::Test {
 protected:
  // Records each selection as the program would see it: the chosen key's colour and the
  // cursor at that moment.
  MenuActions actions(const char* chosenKey = nullptr) {
    MenuActions a;
    a.text = test::englishText;
    // The key's colour is checked first and the selection recorded before duringSelect runs. So a
    // hook that throws still leaves the selection recorded.
    a.select = [this, chosenKey](int code, bool scopeMode) {
      bool painted = false;
      // Without an active modal form, or without a chosen key name, painted stays false.
      if (QWidget* menu = QApplication::activeModalWidget(); menu && chosenKey)
        if (auto* key = menu->findChild<KeyButton*>(chosenKey))
          painted = key->backgroundColour() == QColor::fromRgb(kChosenKeyColour);
      selections.push_back({code, scopeMode, painted, test::cursorShape()});
      if (duringSelect) duringSelect();
    };
    a.options = [this](QWidget* menu) { optionsOver.push_back(menu); };
    a.exit = [this] { ++exits; };
    // Joins the three parts with slashes, for example "frmFuncs/msSetNewFunc/no unit".
    a.reportError = [this](const std::string& form, const std::string& routine,
                           const std::string& what) {
      reports.push_back(form + "/" + routine + "/" + what);
    };
    return a;
  }

  // The menus lie over the panel they were opened from.
  void SetUp() override {
    // The panel is 800x600, and the menus are expected to match it. The scaling test enlarges it.
    panel.setGeometry(0, 0, 800, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  // The menus must always take their override cursor away again, even after a failing selection.
  void TearDown() override { EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); }

  QWidget panel;

  std::vector<Selection> selections;
  // Runs inside select, while the menu is busy. A test that sets it resets it to nullptr
  // afterwards.
  std::function<void()> duringSelect;
  std::vector<QWidget*> optionsOver;
  int exits = 0;
  std::vector<std::string> reports;
};

// A missing key fails the current test but returns nullptr, so callers can skip acting on it.
KeyButton* keyOf(QWidget* menu, const char* name) {
  auto* key = menu->findChild<KeyButton*>(name);
  EXPECT_NE(key, nullptr) << name;
  return key;
}

void press(QWidget* menu, const char* name) {
  if (KeyButton* key = keyOf(menu, name)) QTest::mouseClick(key, Qt::LeftButton);
}

// Codes outside 1 through 45, and codes such as 1–12, 25–29 and 32, have no sub-menu and give
// nullopt.
TEST(SubMenuOfTest, EachFunctionOpensTheSubMenuHoldingItsKey) {
  using K = SubMenuKind;
  const std::pair<int, std::optional<K>> cases[] = {
      {1, std::nullopt},
      {12, std::nullopt},
      {13, K::RCL},
      {18, K::RCL},
      {19, K::Freq},
      {20, K::Freq},
      {21, K::Scope},
      {24, K::Scope},
      {25, std::nullopt},
      {29, std::nullopt},
      {30, K::Scope},
      {31, K::Scope},
      {32, std::nullopt},
      {33, K::Scope},
      {34, K::Scope},
      {35, K::RCL},
      {36, K::RCL},
      {37, K::TemperaturePRT},
      {38, K::TemperatureThermoc},
      {45, K::TemperatureThermoc},
      {46, std::nullopt},
      {0, std::nullopt},
  };
  for (auto [function, kind] : cases) EXPECT_EQ(subMenuOf(function), kind) << function;
}

// Every function key of every menu: its caption, the function and scope mode it selects, and
// whether it turns yellow. The first key of each menu leaves a screenshot of its menu.
TEST_F(FunctionMenusTest, EveryFunctionKeySelectsItsFunctionAndClosesTheMenus) {
  // For each case, the opener is pressed on frmFuncs and the key is then chosen on the sub-menu it
  // opens.
  struct Case {
    const char* opener;  // the frmFuncs key opening the sub-menu; none for frmFuncs' own keys
    const char* menu;
    const char* key;
    const char* caption;
    int code;
    bool scopeMode;
    bool painted;
    const char* screenshot;
  };
  // Among these keys only Time Markers selects in scope mode. Frequency on frmScope and Duty Cycle
  // are selected without taking the chosen colour.
  const Case cases[] = {
      {nullptr, "frmFuncs", "btnDCV", "DCV", 1, false, true, "menu_functions.png"},
      {nullptr, "frmFuncs", "btnACV", "ACV", 4, false, true, nullptr},
      {nullptr, "frmFuncs", "btnDCI", "DCI", 7, false, true, nullptr},
      {nullptr, "frmFuncs", "btnACI", "ACI", 10, false, true, nullptr},
      {"btnRCL", "frmRCL", "btnPasRes2W", "Fixed 2-wire", 13, false, true, "menu_rcl.png"},
      {"btnRCL", "frmRCL", "btnPasRes4W", "Fixed 4-wire", 14, false, true, nullptr},
      {"btnRCL", "frmRCL", "btnActRes2W", "Simulated 2-wire (10R-40M)", 15, false, true, nullptr},
      {"btnRCL", "frmRCL", "btnActRes4W", "Simulated 4-wire (0R-10K)", 16, false, true, nullptr},
      {"btnRCL", "frmRCL", "btnCond2w", "Conductance 2-wire", 35, false, true, nullptr},
      {"btnRCL", "frmRCL", "btnCond4w", "Conductance 4-wire", 36, false, true, nullptr},
      {"btnRCL", "frmRCL", "btnCap", "Capacitance", 17, false, true, nullptr},
      {"btnRCL", "frmRCL", "btnInd", "Inductance", 18, false, true, nullptr},
      {"btnFreq", "frmFreq", "btnFreq", "Frequency", 19, false, true, "menu_frequency.png"},
      {"btnFreq", "frmFreq", "btnPeriod", "Period", 20, false, true, nullptr},
      {"btnScope", "frmScope", "btnAmplitudeHiZ", "Amplitude", 21, false, true, "menu_scope.png"},
      {"btnScope", "frmScope", "btnAmplitude50R", "Amplitude      (50 Ohm)", 23, false, true,
       nullptr},
      {"btnScope", "frmScope", "btnTimeMarkers", "Time Markers", 31, true, true, nullptr},
      {"btnScope", "frmScope", "btnFreq100MHz", "Frequency", 30, false, false, nullptr},
      {"btnScope", "frmScope", "btnFastRise", "Bandwidth     (via Fast Rise)", 34, false, true,
       nullptr},
      {"btnScope", "frmScope", "btnDuty", "Duty Cycle", 33, false, false, nullptr},
      {"btnScope", "frmScope", "BtnGHZ", "GHz Sweep", 24, false, true, nullptr},
      {"btnTemperaturePRT", "frmTemperaturePRT", "btnPT100", "PT100", 37, false, true,
       "menu_prt.png"},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCB", "Type B", 38, false, true,
       "menu_thermocouple.png"},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCE", "Type E", 39, false, true,
       nullptr},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCJ", "Type J", 40, false, true,
       nullptr},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCK", "Type K", 41, false, true,
       nullptr},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCN", "Type N", 42, false, true,
       nullptr},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCR", "Type R", 43, false, true,
       nullptr},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCS", "Type S", 44, false, true,
       nullptr},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", "btnTCT", "Type T", 45, false, true,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    selections.clear();
    // Checks the menu's form (frameless, modal, the panel's 800x600) and the key's caption, saves
    // the optional screenshot, then clicks.
    auto choose = [&c](QDialog* menu) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      EXPECT_TRUE(menu->windowFlags().testFlag(Qt::FramelessWindowHint));
      EXPECT_TRUE(menu->isModal());
      EXPECT_EQ(menu->size(), QSize(800, 600));
      KeyButton* key = keyOf(menu, c.key);
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->caption(), c.caption);
      if (c.screenshot) test::saveScreenshot(menu, c.screenshot);
      QTest::mouseClick(key, Qt::LeftButton);
    };
    // Each step names a form by object name. Its callback runs when that form is shown modally, in
    // the listed order.
    std::vector<ModalScript::Step> steps;
    if (c.opener) {
      steps.push_back({"frmFuncs", [&c](QDialog* menu) { press(menu, c.opener); }});
      steps.push_back({c.menu, choose});
    } else {
      steps.push_back({"frmFuncs", choose});
    }
    ModalScript script(steps);
    // Present function 1 has no sub-menu, so frmFuncs is the first form shown.
    FunctionMenu menu(actions(c.key), 1, &panel);
    EXPECT_EQ(menu.run(), c.code);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(menu.isVisible());
    // Exactly one selection, made under the wait cursor, and the menus are closed once run()
    // returns the code.
    EXPECT_EQ(selections,
              (std::vector<Selection>{{c.code, c.scopeMode, c.painted, Qt::WaitCursor}}));
  }
}

TEST_F(FunctionMenusTest, TheChosenKeyTurnsYellowBeforeTheFunctionIsSelected) {
  duringSelect = [] {
    test::saveScreenshot(QApplication::activeModalWidget(), "menu_scope_chosen.png");
  };
  // Present function 21 opens frmScope over frmFuncs at once, so the frmFuncs step does nothing
  // itself.
  ModalScript script(
      {{"frmFuncs", nullptr}, {"frmScope", [](QDialog* menu) { press(menu, "btnTimeMarkers"); }}});
  FunctionMenu menu(actions("btnTimeMarkers"), 21, &panel);
  EXPECT_EQ(menu.run(), 31);
  EXPECT_EQ(selections, (std::vector<Selection>{{31, true, true, Qt::WaitCursor}}));
}

// "Main Menu" goes back to frmFuncs, which stays open and selects nothing until a key is chosen.
TEST_F(FunctionMenusTest, MainMenuReturnsToTheFunctionMenuWithoutSelecting) {
  struct Case {
    const char* opener;
    const char* form;
    bool escape;  // Esc instead of the key
  };
  const Case cases[] = {
      {"btnRCL", "frmRCL", false},
      {"btnFreq", "frmFreq", false},
      {"btnScope", "frmScope", false},
      {"btnTemperaturePRT", "frmTemperaturePRT", false},
      {"btnTemperatureThermoc", "frmTemperatureThermoc", false},
      {"btnRCL", "frmRCL", true},
  };
  for (auto [opener, form, escape] : cases) {
    SCOPED_TRACE(form);
    selections.clear();
    ModalScript script({{"frmFuncs",
                         [&, opener](QDialog* menu) {
                           // The sub-menu left by Main Menu or Esc must select nothing and must
                           // give back the arrow cursor.
                           press(menu, opener);  // returns once the sub-menu has closed
                           EXPECT_TRUE(selections.empty());
                           EXPECT_TRUE(menu->isVisible());
                           EXPECT_EQ(test::cursorShape(), Qt::ArrowCursor);
                           press(menu, "btnACV");
                         }},
                        {form, [escape](QDialog* sub) {
                           EXPECT_EQ(keyOf(sub, "btnCancel")->caption(), "Main Menu");
                           if (escape)
                             QTest::keyClick(sub, Qt::Key_Escape);
                           else
                             press(sub, "btnCancel");
                         }}});
    FunctionMenu menu(actions(), 1, &panel);
    // The only selection comes from the later ACV press, which gives code 4.
    EXPECT_EQ(menu.run(), 4);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(selections, (std::vector<Selection>{{4, false, false, Qt::WaitCursor}}));
  }
}

TEST_F(FunctionMenusTest, TheSubMenuOfThePresentFunctionOpensFirst) {
  struct Case {
    int present;
    const char* menu;  // nullptr: frmFuncs alone
    const char* key;
    int code;
  };
  // For example, 14 opens frmRCL over frmFuncs, and 44 opens frmTemperatureThermoc. Present
  // function 2 has no sub-menu, so only frmFuncs is shown.
  const Case cases[] = {
      {37, "frmTemperaturePRT", "btnPT100", 37},
      {14, "frmRCL", "btnCap", 17},
      {31, "frmScope", "btnDuty", 33},
      {44, "frmTemperatureThermoc", "btnTCK", 41},
      {20, "frmFreq", "btnFreq", 19},
      {2, nullptr, "btnDCV", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present);
    selections.clear();
    auto choose = [&c](QDialog* menu) { press(menu, c.key); };
    ModalScript script(c.menu
                           ? std::vector<ModalScript::Step>{{"frmFuncs", nullptr}, {c.menu, choose}}
                           : std::vector<ModalScript::Step>{{"frmFuncs", choose}});
    FunctionMenu menu(actions(), c.present, &panel);
    EXPECT_EQ(menu.run(), c.code);
    EXPECT_TRUE(script.finished());
    // Two shown forms means frmFuncs was shown beneath the sub-menu, even though it took no
    // action.
    EXPECT_EQ(script.shown().size(), c.menu ? 2 : 1);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].code, c.code);
  }
}

// The program's selection pumps messages; a press arriving meanwhile is not a second choice.
TEST_F(FunctionMenusTest, APressWhileTheLastIsHandledIsIgnored) {
  struct Case {
    const char* opener;
    const char* menu;
    const char* first;
    const char* second;
    int code;
  };
  const Case cases[] = {
      {nullptr, "frmFuncs", "btnDCV", "btnACV", 1},
      {"btnRCL", "frmRCL", "btnCap", "btnInd", 17},
      {"btnRCL", "frmRCL", "btnCap", "btnCancel", 17},
      {"btnRCL", "frmRCL", "btnCap", nullptr, 17},  // Esc
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second ? c.second : "Esc");
    selections.clear();
    duringSelect = [&c] {
      QWidget* menu = QApplication::activeModalWidget();
      ASSERT_EQ(menu->objectName(), c.menu);
      // The form reports busy while select runs. The second press, Esc or Cancel, and the repeat
      // of the first key must all be ignored.
      EXPECT_TRUE(static_cast<MenuForm*>(menu)->busy());
      if (c.second)
        press(menu, c.second);
      else
        QTest::keyClick(menu, Qt::Key_Escape);
      press(menu, c.first);
    };
    auto choose = [&c](QDialog* menu) { press(menu, c.first); };
    ModalScript script(
        c.opener
            ? std::vector<ModalScript::Step>{{"frmFuncs", [&c](QDialog* m) { press(m, c.opener); }},
                                             {c.menu, choose}}
            : std::vector<ModalScript::Step>{{"frmFuncs", choose}});
    FunctionMenu menu(actions(), 1, &panel);
    EXPECT_EQ(menu.run(), c.code);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].code, c.code);
  }
  // Cleared so that no hook survives this test.
  duringSelect = nullptr;
}

TEST_F(FunctionMenusTest, OptionsAndExitAreTheProgramsAndOnlyExitClosesTheMenu) {
  QWidget* optionsMenu = nullptr;
  // Options calls the program's action with the menu and leaves the menu open. Exit calls the exit
  // action and closes it.
  ModalScript script({{"frmFuncs", [&](QDialog* menu) {
                         optionsMenu = menu;
                         press(menu, "btnSetup");
                         EXPECT_TRUE(menu->isVisible());
                         EXPECT_EQ(exits, 0);
                         press(menu, "btnExit");
                       }}});
  FunctionMenu menu(actions(), 1, &panel);
  EXPECT_EQ(keyOf(&menu, "btnSetup")->caption(), "Options");
  EXPECT_EQ(keyOf(&menu, "btnExit")->caption(), "Exit");
  // Exit selects no function, so run() returns 0 and exitChosen() is true.
  EXPECT_EQ(menu.run(), 0);
  EXPECT_EQ(optionsMenu, &menu);
  EXPECT_EQ(optionsOver, std::vector<QWidget*>{&menu});
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(menu.exitChosen());
  EXPECT_TRUE(selections.empty());
}

// A failing action is reported with the menu and the routine; the menu stays and works on.
TEST_F(FunctionMenusTest, AFailingSelectionIsReportedAndTheMenuStays) {
  // The throw escapes the select action. The menu must catch it, report it and remove the wait
  // cursor.
  duringSelect = [] { throw std::runtime_error("no unit"); };
  ModalScript script({{"frmFuncs", [&](QDialog* menu) {
                         press(menu, "btnDCI");
                         EXPECT_TRUE(menu->isVisible());
                         EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                         EXPECT_EQ(reports,
                                   std::vector<std::string>{"frmFuncs/msSetNewFunc/no unit"});
                         duringSelect = nullptr;
                         press(menu, "btnACI");
                       }}});
  FunctionMenu menu(actions(), 1, &panel);
  EXPECT_EQ(menu.run(), 10);
  // The failing DCI call was recorded before its hook threw, so the ACI selection is the second
  // entry.
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(selections[1].code, 10);
}

// On a bigger screen the menu covers the whole panel and grows with it.
TEST_F(FunctionMenusTest, TheMenuCoversItsPanelAndScalesWithIt) {
  // Twice the usual 800x600. The frmFuncs form must cover it exactly, and its key geometry and
  // font are given at this size.
  panel.setGeometry(0, 0, 1600, 1200);
  ModalScript script({{"frmFuncs", [](QDialog* menu) {
                         EXPECT_EQ(menu->geometry(), QRect(0, 0, 1600, 1200));
                         KeyButton* dcv = keyOf(menu, "btnDCV");
                         EXPECT_EQ(dcv->geometry(), QRect(80, 220, 330, 230));
                         EXPECT_EQ(dcv->font().pointSizeF(), 52);
                         press(menu, "btnExit");
                       }}});
  FunctionMenu menu(actions(), 1, &panel);
  EXPECT_EQ(menu.run(), 0);
  EXPECT_TRUE(script.finished());
}

}  // namespace
}  // namespace panel
