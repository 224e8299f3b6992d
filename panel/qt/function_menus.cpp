/*
 * Builds frmFuncs and its sub-menus from constant tables. Each sub-menu kind has a layout row
 * naming its form, legends and keys, and each key row gives its caption, the function code it
 * selects, whether scope mode is asked and whether the key itself is handed over when chosen.
 * Clicks go through handleKey to selectFunction, to openSubMenu, or to the options and exit
 * actions. FunctionMenu runs a sub-menu over itself and closes with that sub-menu's code when the
 * code is nonzero. subMenuOf maps a function code to the sub-menu whose key selects it.
 */
#include "panel/qt/function_menus.h"

#include <QPointer>
#include <QTimer>

#include <span>

#include "panel/qt/panel_style.h"
#include "panel/qt/panel_widgets.h"

namespace panel {

namespace {

// Keys whose caption is not in the text table carry it here (text number 0).
struct KeyRow {
  const char* name;
  int textNumber;
  const char* caption;
  int code;  // the function the key selects
  // Passed as selectFunction's second argument. Only btnTimeMarkers sets it.
  bool scopeMode;
  // When false, nullptr goes to selectFunction in place of the key. Only btnFreq100MHz and btnDuty
  // are false.
  bool painted;  // turns yellow when chosen
  QRect rect;
  double points;
};

struct LegendRow {
  const char* name;
  int textNumber;
  QRect rect;
  LegendStyle style;
};

struct SubMenuLayout {
  SubMenuKind kind;
  const char* form;
  // Legends must not be empty: the sub-menu takes its window title from the first legend's text
  // number.
  std::span<const LegendRow> legends;
  std::span<const KeyRow> keys;
};

constexpr int kTextMainMenu = 201;
const QRect kMainMenuRect(576, 502, 184, 76);
constexpr double kMainMenuPoints = 20;
const QRect kTitleRect(40, 24, 480, 50);
const QRect kBrandRect(520, 30, 240, 40);
const QRect kKeysFrameRect(24, 96, 752, 388);
const char* const kBrand = "TAVIX PLUS";
const LegendStyle kTitleStyle{.points = 26, .align = Qt::AlignLeft | Qt::AlignVCenter};
const LegendStyle kBrandStyle{
    .points = 14, .colour = kNoteColour, .align = Qt::AlignRight | Qt::AlignVCenter};
const LegendStyle kNoteStyle{.points = 16, .bold = false, .colour = kNoteColour};

// Two columns of wide keys, four rows.
QRect wide(int column, int row) {
  // Columns sit at x 40 and 410 and rows at y 112, 204, 296 and 388. So wide(1, 3) is (410, 388,
  // 350, 80), whose bottom at 468 stays inside the keys frame ending at 484.
  return QRect(40 + column * 370, 112 + row * 92, 350, 80);
}
// Four columns of square keys.
QRect square(int column, int y, int height) {
  // Columns sit at x 40, 225, 410 and 595, so column 3 ends at 760, inside the keys frame's right
  // edge at 776.
  return QRect(40 + column * 185, y, 165, height);
}

const LegendRow kRCLLegends[] = {{"lblTitle", 105, kTitleRect, kTitleStyle}};
const KeyRow kRCLKeys[] = {
    {"btnPasRes2W", 111, nullptr, 13, false, true, wide(0, 0), 18},
    {"btnPasRes4W", 112, nullptr, 14, false, true, wide(0, 1), 18},
    {"btnActRes2W", 113, nullptr, 15, false, true, wide(0, 2), 18},
    {"btnActRes4W", 114, nullptr, 16, false, true, wide(0, 3), 18},
    {"btnCond2w", 115, nullptr, 35, false, true, wide(1, 0), 18},
    {"btnCond4w", 116, nullptr, 36, false, true, wide(1, 1), 18},
    {"btnCap", 117, nullptr, 17, false, true, wide(1, 2), 18},
    {"btnInd", 118, nullptr, 18, false, true, wide(1, 3), 18},
};

const LegendRow kFreqLegends[] = {{"lblTitle", 106, kTitleRect, kTitleStyle}};
const KeyRow kFreqKeys[] = {
    {"btnFreq", 106, nullptr, 19, false, true, QRect(40, 210, 350, 160), 26},
    {"btnPeriod", 119, nullptr, 20, false, true, QRect(410, 210, 350, 160), 26},
};

const LegendRow kScopeLegends[] = {{"lblTitle", 108, kTitleRect, kTitleStyle}};
const KeyRow kScopeKeys[] = {
    {"btnAmplitudeHiZ", 121, nullptr, 21, false, true, wide(0, 0), 18},
    {"btnAmplitude50R", 122, nullptr, 23, false, true, wide(0, 1), 18},
    {"btnTimeMarkers", 123, nullptr, 31, true, true, wide(0, 2), 18},
    {"btnFreq100MHz", 106, nullptr, 30, false, false, wide(0, 3), 18},
    {"btnFastRise", 124, nullptr, 34, false, true, wide(1, 0), 18},
    {"btnDuty", 120, nullptr, 33, false, false, wide(1, 1), 18},
    {"BtnGHZ", 0, "GHz Sweep", 24, false, true, wide(1, 2), 18},
};

const LegendRow kPRTLegends[] = {
    {"lblTitle", 400, kTitleRect, kTitleStyle},
    {"lblNote", 402, QRect(40, 124, 720, 34), kNoteStyle},
};
const KeyRow kPRTKeys[] = {
    {"btnPT100", 0, "PT100", 37, false, true, QRect(280, 210, 240, 160), 30},
};

const LegendRow kThermocLegends[] = {{"lblTitle", 401, kTitleRect, kTitleStyle}};
const KeyRow kThermocKeys[] = {
    {"btnTCB", 0, "Type B", 38, false, true, square(0, 130, 130), 22},
    {"btnTCE", 0, "Type E", 39, false, true, square(1, 130, 130), 22},
    {"btnTCJ", 0, "Type J", 40, false, true, square(2, 130, 130), 22},
    {"btnTCK", 0, "Type K", 41, false, true, square(3, 130, 130), 22},
    {"btnTCN", 0, "Type N", 42, false, true, square(0, 310, 130), 22},
    {"btnTCR", 0, "Type R", 43, false, true, square(1, 310, 130), 22},
    {"btnTCS", 0, "Type S", 44, false, true, square(2, 310, 130), 22},
    {"btnTCT", 0, "Type T", 45, false, true, square(3, 310, 130), 22},
};

// layoutOf scans this table in order and takes the first row of the asked kind.
const SubMenuLayout kSubMenus[] = {
    {SubMenuKind::RCL, "frmRCL", kRCLLegends, kRCLKeys},
    {SubMenuKind::Freq, "frmFreq", kFreqLegends, kFreqKeys},
    {SubMenuKind::Scope, "frmScope", kScopeLegends, kScopeKeys},
    {SubMenuKind::TemperaturePRT, "frmTemperaturePRT", kPRTLegends, kPRTKeys},
    {SubMenuKind::TemperatureThermoc, "frmTemperatureThermoc", kThermocLegends, kThermocKeys},
};

const SubMenuLayout& layoutOf(SubMenuKind kind) {
  for (const SubMenuLayout& layout : kSubMenus)
    if (layout.kind == kind) return layout;
  // Every kind has a row, so this fallback to frmRCL's layout is reached only by a value outside
  // the enum.
  return kSubMenus[0];
}

// Which sub-menu holds which panel functions.
struct FunctionRange {
  int first;
  int last;
  SubMenuKind kind;
};
// Ranges are inclusive at both ends. For example, 34 falls in 33 to 34 and gives Scope, while 1
// matches no range and gives none.
constexpr FunctionRange kSubMenuOfFunction[] = {
    {13, 18, SubMenuKind::RCL},
    {35, 36, SubMenuKind::RCL},
    {19, 20, SubMenuKind::Freq},
    {21, 24, SubMenuKind::Scope},
    {30, 31, SubMenuKind::Scope},
    {33, 34, SubMenuKind::Scope},
    {37, 37, SubMenuKind::TemperaturePRT},
    {38, 45, SubMenuKind::TemperatureThermoc},
};

enum class FuncsAction { Select, Open, Options, Exit };
struct FuncsKeyRow {
  const char* name;
  int textNumber;
  FuncsAction action;
  // Each of code and menu is read only for its own action; other rows leave code 0 and menu at the
  // enum's first value.
  int code;          // Select: the function
  SubMenuKind menu;  // Open: the sub-menu
  QRect rect;
  double points;
};
// The function families across the top, the other families below them in thirds.
QRect family(int column) {
  // Family keys span y 110 to 225, and the thirds span y 241 to 356, both inside the function
  // frame from y 94 to 374.
  return square(column, 110, 115);
}
QRect third(int column) {
  // Thirds sit at x 40, 287 and 534, so third(2) ends at 760 like square column 3.
  return QRect(40 + column * 247, 241, 226, 115);
}
const FuncsKeyRow kFuncsKeys[] = {
    {"btnDCV", 101, FuncsAction::Select, 1, {}, family(0), 26},
    {"btnACV", 102, FuncsAction::Select, 4, {}, family(1), 26},
    {"btnDCI", 103, FuncsAction::Select, 7, {}, family(2), 26},
    {"btnACI", 104, FuncsAction::Select, 10, {}, family(3), 26},
    {"btnRCL", 105, FuncsAction::Open, 0, SubMenuKind::RCL, third(0), 24},
    {"btnFreq", 106, FuncsAction::Open, 0, SubMenuKind::Freq, third(1), 24},
    {"btnScope", 108, FuncsAction::Open, 0, SubMenuKind::Scope, third(2), 24},
    {"btnTemperatureThermoc", 127, FuncsAction::Open, 0, SubMenuKind::TemperatureThermoc,
     QRect(40, 428, 164, 132), 18},
    {"btnTemperaturePRT", 128, FuncsAction::Open, 0, SubMenuKind::TemperaturePRT,
     QRect(220, 428, 164, 132), 24},
    {"btnSetup", 205, FuncsAction::Options, 0, {}, QRect(432, 428, 156, 132), 20},
    {"btnExit", 200, FuncsAction::Exit, 0, {}, QRect(604, 428, 156, 132), 20},
};
constexpr int kTextTemperatureHeading = 129;
const QRect kFunctionFrameRect(24, 94, 752, 280);
const QRect kTemperatureFrameRect(24, 396, 376, 182);
const QRect kSystemFrameRect(416, 408, 360, 170);
const QRect kFuncsBrandRect(40, 24, 400, 52);
const QRect kFuncsMakerRect(420, 32, 340, 40);
constexpr QRgb kExitTextColour = 0xFF9A1010;

// Each row's caption comes from the text table by its number.
void addLegends(MenuForm& menu, std::span<const LegendRow> rows, const TextLookup& text) {
  for (const LegendRow& row : rows)
    addLegend(menu.canvas(), row.name, lookupText(text, row.textNumber), row.rect, row.style);
}

}  // namespace

std::optional<SubMenuKind> subMenuOf(int function) {
  for (const FunctionRange& r : kSubMenuOfFunction)
    if (function >= r.first && function <= r.last) return r.kind;
  return std::nullopt;
}

SubMenu::SubMenu(SubMenuKind kind, const MenuActions& actions, QWidget* owner)
    : MenuForm(layoutOf(kind).form, actions, owner), kind_(kind) {
  const SubMenuLayout& layout = layoutOf(kind);
  addLegend(canvas(), "lblBrand", kBrand, kBrandRect, kBrandStyle);
  addFrame(canvas(), "fraKeys", kKeysFrameRect);
  addLegends(*this, layout.legends, actions.text);
  setWindowTitle(text(layout.legends.front().textNumber));
  for (const KeyRow& row : layout.keys) {
    // A text number of 0 selects the row's own caption.
    const QString caption = row.textNumber ? text(row.textNumber) : QString(row.caption);
    KeyButton* key = addKey(canvas(), row.name, caption, row.rect, row.points);
    // The row is captured by copy, so the lambda holds its own copy of the row's code and flags.
    connect(key, &KeyButton::clicked, this, [this, row, key] {
      handleKey("msSetNewFunc",
                [&] { selectFunction(row.code, row.scopeMode, row.painted ? key : nullptr); });
    });
  }
  KeyButton* mainMenu =
      addKey(canvas(), "btnCancel", text(kTextMainMenu), kMainMenuRect, kMainMenuPoints);
  // Main Menu closes the sub-menu by rejecting it, with no function chosen.
  connect(mainMenu, &KeyButton::clicked, this, [this] { reject(); });
}

FunctionMenu::FunctionMenu(const MenuActions& actions, int presentFunction, QWidget* owner)
    : MenuForm("frmFuncs", actions, owner), presentFunction_(presentFunction) {
  setWindowTitle(text(0));
  addLegend(canvas(), "lblBrand", kBrand, kFuncsBrandRect,
            {.points = 30, .align = Qt::AlignLeft | Qt::AlignVCenter});
  addLegend(canvas(), "lblMaker", "MULTIFUNCTION CALIBRATOR", kFuncsMakerRect, kBrandStyle);
  addFrame(canvas(), "fraFunctions", kFunctionFrameRect);
  addFrame(canvas(), "fraTemperature", kTemperatureFrameRect, text(kTextTemperatureHeading), 15);
  addFrame(canvas(), "fraSystem", kSystemFrameRect);
  for (const FuncsKeyRow& row : kFuncsKeys) {
    KeyButton* key = addKey(canvas(), row.name, text(row.textNumber), row.rect, row.points);
    // Only the Exit key gets a caption colour different from the other keys.
    if (row.action == FuncsAction::Exit) key->setTextColour(QColor::fromRgb(kExitTextColour));
    connect(key, &KeyButton::clicked, this, [this, row, key] {
      switch (row.action) {
        case FuncsAction::Select:
          handleKey("msSetNewFunc", [&] { selectFunction(row.code, false, key); });
          break;
        case FuncsAction::Open:
          handleKey("msOpenSubMenu", [&] { openSubMenu(row.menu); });
          break;
        case FuncsAction::Options:
          // The options action is called only when it is set, with this menu as its argument.
          handleKey("msOptions", [this] {
            if (this->actions().options) this->actions().options(this);
          });
          break;
        case FuncsAction::Exit:
          handleKey("msExit", [this] {
            // The flag is set before the exit action runs, so it is already true if the action
            // inspects or destroys the menu.
            exitChosen_ = true;
            // The exit action may destroy this menu. finish(0) runs only while the QPointer still
            // points at it.
            QPointer<FunctionMenu> alive(this);
            if (this->actions().exit) this->actions().exit();
            if (alive) finish(0);
          });
          break;
      }
    });
  }
}

void FunctionMenu::showEvent(QShowEvent* event) {
  MenuForm::showEvent(event);
  // Later showings of the same menu open nothing on their own.
  if (activated_) return;
  activated_ = true;
  // Opened from the menu's own event loop, once the menu is up.
  if (std::optional<SubMenuKind> kind = subMenuOf(presentFunction_))
    QTimer::singleShot(0, this,
                       [this, k = *kind] { handleKey("Form_Activate", [&] { openSubMenu(k); }); });
}

void FunctionMenu::openSubMenu(SubMenuKind kind) {
  QPointer<FunctionMenu> alive(this);
  // On the heap: should this menu go while the sub-menu waits, it takes the sub-menu along.
  QPointer<SubMenu> sub = new SubMenu(kind, actions(), this);
  // run returns the code the sub-menu closed with.
  const int code = sub->run();
  // If this menu was destroyed, the sub-menu went with it and the QPointer is null, so this
  // deletes nothing.
  delete sub.data();
  // A code of 0 leaves frmFuncs open for another choice. Any other code closes frmFuncs with that
  // same code.
  if (alive && code != 0) finish(code);
}

}  // namespace panel
