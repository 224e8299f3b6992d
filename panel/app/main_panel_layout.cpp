// msSetControlsForModeAndFunction: which groups of the main panel a function shows, the captions
// and enabling of its unit and modifier keys, the covers over the deviation and frequency
// displays, the marked preset, the title and the range.
#include <QColor>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "panel/app/main_panel_controller.h"
#include "panel/model/presets.h"
#include "panel/qt/panel_style.h"

namespace panel {

namespace {

using V = MainPanelView;
using Group = QWidget* V::*;

constexpr QRgb kMarkedTextColour = 0xFFCC0000;     // the active preset, the open page, the choice
constexpr QRgb kPageTextColour = 0xFF0B5A2A;       // the other page keys: dark green
constexpr QRgb kAmplVoltsTextColour = 0xFF000040;  // dark blue
constexpr QRgb kAmplGratsTextColour = 0xFF404000;  // olive
constexpr double kModifierPoints = 20;
constexpr double kAuxPoints = 36;

// What a function shows below the readout.
enum class Page {
  Unchanged,
  Numeric,
  Resistors,
  Capacitors,
  Inductors,
  Amplitude,
  ScopeFrequency,
  ScopePeriod,
  FastRise,
  Conductance,
};

struct FunctionSpan {
  uint8_t first;
  uint8_t last;
};

struct PageRow {
  FunctionSpan functions;
  Page page;
};

// One row per line of the layout table; the functions not named are numeric.
constexpr PageRow kPageRows[] = {
    {{13, 14}, Page::Resistors}, {{17, 17}, Page::Capacitors},     {{18, 18}, Page::Inductors},
    {{21, 23}, Page::Amplitude}, {{30, 30}, Page::ScopeFrequency}, {{31, 31}, Page::ScopePeriod},
    {{34, 34}, Page::FastRise},  {{35, 36}, Page::Conductance},    {{0, 0}, Page::Unchanged},
    {{25, 29}, Page::Unchanged},
};

struct PageGroups {
  Page page;
  std::vector<Group> groups;
  bool deviationShown;
};

const PageGroups kPageGroups[] = {
    {Page::Numeric, {&V::fraNumericKeypad, &V::fraDevKnob, &V::fraModifiers, &V::fraUnits}, true},
    {Page::Resistors, {&V::fraPasRes}, false},
    {Page::Capacitors, {&V::fraCap}, false},
    {Page::Inductors, {&V::fraInd}, false},
    {Page::Amplitude,
     {&V::fraDevKnob, &V::fraAmplitude1, &V::fraAmplitude2, &V::fraAmplitude3},
     true},
    {Page::ScopeFrequency, {&V::fraFreqRange}, false},
    {Page::ScopePeriod, {&V::fraPeriodRange}, false},
    {Page::FastRise, {&V::fraFastRise}, false},
    {Page::Conductance, {&V::fraConductance}, false},
};

// Functions without the zero output key.
constexpr FunctionSpan kNoZeroOutput[] = {{13, 14}, {17, 20}, {24, 24}, {30, 31}, {33, 36}};

// The numeric page's modifier keys and frequency display, by function.
enum class AuxEnabled { Always, WhileEntry };
struct ModifierRow {
  std::vector<FunctionSpan> functions;
  const char* aux;  // btnAuxModifier; nullptr: hidden
  AuxEnabled auxEnabled;
  double auxPoints;
  const char* aux2;  // btnAuxModifier2; nullptr: hidden
  bool frequencyShown;
  const char* timesTen;  // nullptr: "x10" and "/10" stay
  const char* divideTen;
  double stepPoints;
  bool dutyGraph;
};

const ModifierRow kModifierRows[] = {
    {{{1, 3}, {7, 9}, {37, 45}},
     "+/-",
     AuxEnabled::Always,
     kAuxPoints,
     nullptr,
     false,
     nullptr,
     nullptr,
     0,
     false},
    {{{4, 4}, {32, 32}},
     "Hz",
     AuxEnabled::WhileEntry,
     kAuxPoints,
     "kHz",
     true,
     nullptr,
     nullptr,
     0,
     false},
    {{{5, 6}, {10, 12}},
     "Hz",
     AuxEnabled::WhileEntry,
     kAuxPoints,
     nullptr,
     true,
     nullptr,
     nullptr,
     0,
     false},
    {{{15, 16}, {19, 20}},
     nullptr,
     AuxEnabled::Always,
     kAuxPoints,
     nullptr,
     false,
     nullptr,
     nullptr,
     0,
     false},
    {{{24, 24}}, "+/-10MHz", AuxEnabled::Always, 15, nullptr, false, "+", "-", 20, false},
    {{{33, 33}}, "10kHz", AuxEnabled::Always, 26, nullptr, true, "100Hz", "1kHz", 26, true},
};

bool in(FunctionSpan span, uint8_t f) {
  return f >= span.first && f <= span.last;
}

Page pageOf(uint8_t function) {
  for (const PageRow& row : kPageRows)
    if (in(row.functions, function)) return row.page;
  return Page::Numeric;
}

const PageGroups* groupsOf(Page page) {
  for (const PageGroups& g : kPageGroups)
    if (g.page == page) return &g;
  return nullptr;
}

const ModifierRow* modifiersOf(uint8_t function) {
  for (const ModifierRow& row : kModifierRows)
    for (FunctionSpan span : row.functions)
      if (in(span, function)) return &row;
  return nullptr;
}

// The preset keys a function may hide, and whether they are shown.
struct PresetShown {
  uint8_t function;
  std::vector<const char*> keys;
  bool shown;
  bool nanoSwitch;  // the first key also needs nano-siemens / giga-ohms allowed ("NOG")
};

const PresetShown kPresetVisibility[] = {
    {13, {"btn1GR", "btn100kR", "btn1MR", "btn10MR", "btn100MR"}, true, true},
    {14, {"btn1GR", "btn100kR", "btn1MR", "btn10MR", "btn100MR"}, false, false},
    {35, {"btnCond1nS", "btnCond10nS", "btnCond100nS", "btnCond1uS", "btnCond10uS"}, true, true},
    {36, {"btnCond1nS", "btnCond10nS", "btnCond100nS", "btnCond1uS", "btnCond10uS"}, false, false},
    {30, {"btnFreq20MHz", "btnFreq50MHz", "btnFreq100MHz"}, true, false},
    {31, {"btnPer10ns", "btnPer20ns", "btnPer50ns"}, true, false},
};

struct MarkedGroup {
  uint8_t first;
  uint8_t last;
  PresetGroup group;
};
constexpr MarkedGroup kMarkedGroups[] = {
    {13, 14, PresetGroup::Resistors}, {17, 17, PresetGroup::Capacitors},
    {18, 18, PresetGroup::Inductors}, {30, 30, PresetGroup::Frequencies},
    {31, 31, PresetGroup::Periods},   {35, 36, PresetGroup::Conductances},
};

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

void setTextColour(KeyButton* key, QRgb colour) {
  key->setTextColour(QColor::fromRgb(colour));
}

}  // namespace

void MainPanelController::msSetControlsForModeAndFunction() {
  try {
    layOut();
  } catch (const std::exception& e) {
    reportFailure("msSetControlsForModeAndFunction", e.what());
  }
}

void MainPanelController::layOut() {
  MainPanelView& v = view_;
  const OutputState& s = model_.state;
  const FunctionDef& def = model_.tables.function(s.gFunction);

  v.lblDemoMode->setVisible(!s.gUnitConnected && !switches_.noDemo);
  v.txtDevEntry->hide();
  v.lblDevEntryPctSign->hide();
  v.lblDevPercent->show();
  v.lblFunc->setText(qs(!def.ScopeName.empty() && s.gScopeMode ? def.ScopeName : def.Name));

  v.btnTimesTen->setCaption("x10");
  v.btnDivideTen->setCaption("/10");
  v.btnTimesTen->setFontSize(kModifierPoints);
  v.btnDivideTen->setFontSize(kModifierPoints);
  v.btnAuxModifier->setFontSize(kAuxPoints);
  v.btnAuxModifier2->setFontSize(kAuxPoints);
  v.btnAuxModifier2->hide();

  bool zeroShown = true;
  for (FunctionSpan span : kNoZeroOutput) zeroShown = zeroShown && !in(span, s.gFunction);
  v.btnZeroOutput->setVisible(zeroShown);

  const Page page = pageOf(s.gFunction);
  if (const PageGroups* shown = groupsOf(page)) {
    for (QWidget* group : v.groups()) {
      const bool on = std::any_of(shown->groups.begin(), shown->groups.end(),
                                  [&](Group g) { return v.*g == group; });
      group->setVisible(on);
    }
    v.picHideDeviation->setVisible(!shown->deviationShown);
    v.picHideFreq->setVisible(true);
    switch (page) {
      case Page::Numeric:
        layOutNumeric();
        break;
      case Page::Amplitude:
        layOutAmplitude();
        break;
      case Page::FastRise:
        model_.readout.endEntry();
        v.txtRiseTimens->setFocus();
        break;
      default:
        layOutPresets();
        break;
    }
  }
  v.lblRange->setText(qs(model_.calibrator.gfGetPresentRange()));
  msShowTemperature();
}

void MainPanelController::layOutNumeric() {
  MainPanelView& v = view_;
  const OutputState& s = model_.state;
  const FunctionDef& def = model_.tables.function(s.gFunction);
  const Readout& r = model_.readout;

  KeyButton* const units[] = {v.btnUnit1, v.btnUnit2, v.btnUnit3};
  const std::string* const captions[] = {&def.UnitText1, &def.UnitText2, &def.UnitText3};
  for (int i = 0; i < 3; ++i) {
    units[i]->setCaption(qs(*captions[i]));
    units[i]->setVisible(!captions[i]->empty());
  }

  if (!r.entryPending())
    msShowPresentOutput(false);
  else if (!mbErrorShown_)
    msDisplayPresentReadout();

  const bool entry = r.entryPending();
  const bool outputOn = model_.calibrator.gfGetOutputValue() != 0;
  for (KeyButton* key : units) key->setEnabled(entry);
  v.btnBackspace->setEnabled(entry);
  const bool steps = !entry || s.gFunction == 33;
  v.btnTimesTen->setEnabled(steps);
  v.btnDivideTen->setEnabled(steps);
  for (KeyButton* key : {v.btnDevPlus, v.btnDevMinus, v.btnDevZero})
    key->setEnabled(!entry && outputOn);

  const ModifierRow* row = modifiersOf(s.gFunction);
  if (!row) return;
  v.btnAuxModifier->setVisible(row->aux != nullptr);
  if (row->aux) {
    v.btnAuxModifier->setCaption(QString::fromUtf8(row->aux));
    v.btnAuxModifier->setFontSize(row->auxPoints);
    v.btnAuxModifier->setEnabled(row->auxEnabled == AuxEnabled::Always || entry);
  }
  v.btnAuxModifier2->setVisible(row->aux2 != nullptr);
  if (row->aux2) {
    v.btnAuxModifier2->setCaption(QString::fromUtf8(row->aux2));
    v.btnAuxModifier2->setEnabled(entry);
  }
  v.picHideFreq->setVisible(!row->frequencyShown);
  if (row->timesTen) {
    v.btnTimesTen->setCaption(QString::fromUtf8(row->timesTen));
    v.btnDivideTen->setCaption(QString::fromUtf8(row->divideTen));
    v.btnTimesTen->setFontSize(row->stepPoints);
    v.btnDivideTen->setFontSize(row->stepPoints);
  }
  if (row->dutyGraph) {
    v.fraDutyGraph->setDutyCycle(model_.calibrator.gfGetOutputValue());
    v.fraDutyGraph->show();
  }
}

void MainPanelController::layOutPresets() {
  MainPanelView& v = view_;
  const OutputState& s = model_.state;
  for (const PresetShown& row : kPresetVisibility) {
    if (row.function != s.gFunction) continue;
    for (size_t i = 0; i < row.keys.size(); ++i) {
      const PresetButton* p = v.preset(row.keys[i]);
      if (!p) continue;
      const bool nanoHidden = i == 0 && row.nanoSwitch && switches_.noNanoSiemens;
      p->key->setVisible(row.shown && !nanoHidden);
    }
  }
  if (s.gFunction == 30) {
    v.btnFreqRange3->setCaption("200kHz- 100MHz");
    for (int page = 1; page <= 3; ++page) {
      v.frequencyPage(page)->setVisible(page == mnFreqPage_);
      setTextColour(v.frequencyPageKey(page),
                    page == mnFreqPage_ ? kMarkedTextColour : kPageTextColour);
    }
  }
  if (s.gFunction == 31) {
    v.btnPerRange1->setCaption(QString::fromUtf8("10ns -   5µs"));
    for (int page = 1; page <= 3; ++page) {
      v.periodPage(page)->setVisible(page == mnPeriodPage_);
      setTextColour(v.periodPageKey(page),
                    page == mnPeriodPage_ ? kMarkedTextColour : kPageTextColour);
    }
  }
  markActivePresets();
  // Fixed resistors, capacitors and inductors end any entry; every preset page shows the output
  // (written again when an entry ended: the readout then reads as a value with its units).
  bool ended = false;
  if (s.gFunction == 13 || s.gFunction == 14 || s.gFunction == 17 || s.gFunction == 18) {
    ended = model_.readout.entryPending();
    model_.readout.endEntry();
  }
  if (!model_.readout.entryPending()) msShowPresentOutput(ended);
}

void MainPanelController::markActivePresets() {
  const uint8_t f = model_.state.gFunction;
  for (const MarkedGroup& g : kMarkedGroups) {
    if (f < g.first || f > g.last) continue;
    const int active = activePreset(g.group, model_.calibrator.gfGetOutputValue());
    const auto keys = presetKeys(g.group);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (const PresetButton* p = view_.preset(keys[i].name))
        setTextColour(p->key, int(i) == active ? kMarkedTextColour : kKeyTextColour);
    }
  }
}

void MainPanelController::layOutAmplitude() {
  MainPanelView& v = view_;
  const OutputState& s = model_.state;
  const double maxValue = model_.tables.function(s.gFunction).MaxValue;
  for (KeyButton* key : v.btnAmplVolts) {
    const double u = key->tag().toDouble();
    const double a = u * mnGraticules_;
    key->setVisible(a >= 0.005 && a <= maxValue);
    setTextColour(key, u == mVoltsPerGrat_ ? kMarkedTextColour : kAmplVoltsTextColour);
  }
  for (KeyButton* key : v.btnAmplGrats) {
    const double g = key->tag().toDouble();
    const double a = g * mVoltsPerGrat_;
    key->setVisible(mVoltsPerGrat_ == 0 || (a >= 0.005 && a <= maxValue));
    setTextColour(key, g == mnGraticules_ ? kMarkedTextColour : kAmplGratsTextColour);
  }
  setTextColour(v.btnAmplSq, s.gAmplitudeIsAC ? kMarkedTextColour : kAmplVoltsTextColour);
  setTextColour(v.btnAmplDC, s.gAmplitudeIsAC ? kAmplVoltsTextColour : kMarkedTextColour);
  const bool outputOn = model_.calibrator.gfGetOutputValue() != 0;
  for (KeyButton* key : {v.btnDevPlus, v.btnDevMinus, v.btnDevZero}) key->setEnabled(outputOn);
  // An amplitude key lays the page out between putting its value in the readout and sending it.
  if (!model_.readout.entryPending()) msShowPresentOutput(false);
}

}  // namespace panel
