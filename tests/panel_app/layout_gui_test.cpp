// The panel laid out for each kind of function, chosen through the menus as the operator does:
// the groups shown, the unit and modifier keys, the covers, the title, the marked preset and
// the presets a function or the NOG switch hides.
#include "tests/panel_app/panel_app_fixture.h"

#include <utility>

#include "panel/qt/panel_style.h"

namespace panel::test {
namespace {

struct LayoutCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> menu;  // form, key
  bool noG;
  const char* title;
  std::vector<const char*> shown;
  std::vector<const char*> hidden;
  std::vector<std::pair<const char*, const char*>> captions;  // key, caption
  const char* marked;  // the preset in red; nullptr: none looked at
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class Layout : public PanelAppTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, ForTheFunctionChosen) {
  const LayoutCase& c = GetParam();
  std::vector<ModalScript::Step> steps;
  for (const auto& [form, key] : c.menu) steps.push_back({form, pressIn(key)});
  AppOptions options = simulated();
  options.noG = c.noG;
  start(options, std::move(steps));
  MainPanelView& v = view();
  EXPECT_EQ(v.lblFunc->text().toStdString(), c.title) << int(state().gFunction);
  for (const char* name : c.shown) {
    auto* w = v.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->isVisible()) << name;
  }
  for (const char* name : c.hidden) {
    auto* w = v.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_FALSE(w->isVisible()) << name;
  }
  for (const auto& [name, caption] : c.captions) {
    auto* key = v.findChild<KeyButton*>(name);
    ASSERT_NE(key, nullptr) << name;
    EXPECT_EQ(key->caption().toStdString(), caption) << name;
  }
  if (c.marked) {
    for (const PresetButton& p : v.presetButtons()) {
      if (!p.key->isVisible()) continue;
      const bool red = p.key->textColour() != QColor::fromRgb(kKeyTextColour);
      EXPECT_EQ(red, p.key->objectName() == c.marked) << p.key->objectName().toStdString();
    }
  }
}

const std::vector<const char*> kNumeric = {"fraNumericKeypad", "fraUnits", "fraModifiers",
                                           "fraDevKnob"};

INSTANTIATE_TEST_SUITE_P(
    PanelApp, Layout,
    ::testing::Values(
        LayoutCase{"DcVolts",
                   {{"frmFuncs", "btnDCV"}},
                   false,
                   "DC Volts",
                   {"fraNumericKeypad", "fraUnits", "btnUnit1", "btnZeroOutput", "picHideFreq"},
                   {"btnAuxModifier2", "fraPasRes", "picHideDeviation", "fraDutyGraph"},
                   {{"btnUnit1", "µV"}, {"btnUnit2", "mV"}, {"btnAuxModifier", "+/-"}},
                   nullptr},
        LayoutCase{"AcVolts",
                   {{"frmFuncs", "btnACV"}},
                   false,
                   "AC Volts",
                   {"fraNumericKeypad", "btnAuxModifier2", "lblAuxReadout"},
                   {"btnUnit1", "picHideFreq"},
                   {{"btnAuxModifier", "Hz"}, {"btnAuxModifier2", "kHz"}, {"btnUnit3", "V"}},
                   nullptr},
        LayoutCase{"FixedResistors",
                   {{"frmFuncs", "btnRCL"}, {"frmRCL", "btnPasRes2W"}},
                   false,
                   "Fixed Res (2w)",
                   {"fraPasRes", "btn1GR", "btn100MR", "picHideDeviation", "picHideFreq"},
                   {"fraNumericKeypad", "fraDevKnob", "btnZeroOutput"},
                   {},
                   "btn0R"},
        LayoutCase{"FixedResistorsWithoutGigaOhms",
                   {{"frmFuncs", "btnRCL"}, {"frmRCL", "btnPasRes2W"}},
                   true,
                   "Fixed Res (2w)",
                   {"fraPasRes", "btn100MR"},
                   {"btn1GR"},
                   {},
                   nullptr},
        LayoutCase{"FourWireResistors",
                   {{"frmFuncs", "btnRCL"}, {"frmRCL", "btnPasRes4W"}},
                   false,
                   "Fixed Res (4w)",
                   {"fraPasRes", "btn10kR"},
                   {"btn100kR", "btn1MR", "btn10MR", "btn100MR", "btn1GR"},
                   {},
                   "btn0R"},
        LayoutCase{"Capacitors",
                   {{"frmFuncs", "btnRCL"}, {"frmRCL", "btnCap"}},
                   false,
                   "Capacitance",
                   {"fraCap"},
                   {"fraNumericKeypad"},
                   {},
                   "btn1nF"},
        LayoutCase{"TimeMarkers",
                   {{"frmFuncs", "btnScope"}, {"frmScope", "btnTimeMarkers"}},
                   false,
                   "Time Markers",
                   {"fraPeriodRange", "fraPeriodRange1", "btnPer10ns"},
                   {"fraPeriodRange2", "fraNumericKeypad"},
                   {{"btnPerRange1", "10ns -   5µs"}},
                   "btnPer10ns"},
        LayoutCase{
            "DutyCycle",
            {{"frmFuncs", "btnScope"}, {"frmScope", "btnDuty"}},
            false,
            "Duty Cycle",
            {"fraNumericKeypad", "fraDutyGraph", "btnTimesTen"},
            {"btnZeroOutput", "picHideFreq"},
            {{"btnTimesTen", "100Hz"}, {"btnDivideTen", "1kHz"}, {"btnAuxModifier", "10kHz"}},
            nullptr},
        LayoutCase{"GigahertzSweep",
                   {{"frmFuncs", "btnScope"}, {"frmScope", "BtnGHZ"}},
                   false,
                   "GHz Sweep (1V Pk-Pk)",
                   {"fraNumericKeypad", "btnUnit1"},
                   {"btnUnit2", "btnZeroOutput"},
                   {{"btnTimesTen", "+"}, {"btnDivideTen", "-"}, {"btnAuxModifier", "+/-10MHz"}},
                   nullptr},
        LayoutCase{"ThermocoupleK",
                   {{"frmFuncs", "btnTemperatureThermoc"}, {"frmTemperatureThermoc", "btnTCK"}},
                   false,
                   "T/C K Sim.",
                   {"fraNumericKeypad", "btnUnit2", "btnZeroOutput"},
                   {"btnUnit1", "btnUnit3"},
                   {{"btnUnit2", "°C"}, {"btnAuxModifier", "+/-"}},
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel::test
