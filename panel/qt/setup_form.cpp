/*
 * Builds the terminal options form: a title, one row per kind of output with one or two label
 * lines, a Main and an Aux key for each row, and the System Information and OK keys. choose()
 * records a row's option and colours its keys; msDisplaySettings fills every row from the driver's
 * default terminal of the row's first function, and msSaveSettings writes each row's choice to all
 * of its functions and closes the form with result 1. showModal displays the driver's settings
 * before running the modal loop, and a return from System Information displays them again.
 */
#include "panel/qt/setup_form.h"

#include <QPointer>

#include "panel/qt/panel_style.h"
#include "panel/qt/panel_widgets.h"

namespace panel {

namespace {

constexpr int kTextTitle = 600;
constexpr int kTextMain = 602;
constexpr int kTextAux = 603;
constexpr int kTextAdvanced = 612;
constexpr int kTextOK = 203;
constexpr uint32_t kStorePauseMs = 500;

// secondIsNote picks the small note style for the second line instead of the label style; in
// functions a 0 entry is skipped when storing, and only functions[0] is read when displaying.
struct OptionRow {
  const char* pair;
  const char* label;
  int textNumber;
  const char* secondLabel;  // a second line: a note or the rest of the name
  int secondTextNumber;
  bool secondIsNote;
  uint8_t functions[2];  // driver functions whose default terminal the row sets; 0 ends
};

// In the order they are stored; the current row is read through function 7.
constexpr OptionRow kOptionRows[SetupForm::kRows] = {
    {"optTermCurrent", "lblDCACCurrent", 605, "lblLessThan2A", 606, true, {7, 10}},
    {"optTermPassiveRes", "lblFixedResAndCond1", 607, "lblFixedResAndCond2", 608, false, {13, 0}},
    {"optTermActiveRes", "lblSimRes", 609, nullptr, 0, false, {15, 0}},
    {"optTermCap", "lblCap", 610, nullptr, 0, false, {17, 0}},
    {"optTermInd", "lblInd", 611, nullptr, 0, false, {18, 0}},
};

const QRect kTitleRect(20, 18, 760, 56);
constexpr int kFirstRowTop = 92;
constexpr int kRowPitch = 80;
constexpr int kRowHeight = 68;
const QRect kLabelColumn(30, 0, 430, 0);
const QRect kOptionColumns[2] = {QRect(480, 0, 140, 0), QRect(640, 0, 140, 0)};
const QRect kAdvancedRect(30, 500, 330, 84);
const QRect kOKRect(580, 500, 200, 84);
constexpr double kTitlePoints = 28;
constexpr double kLabelPoints = 18;
constexpr double kNotePoints = 11;
constexpr double kKeyPoints = 20;

// Rows sit every 80 pixels from y 92; the label column's row 2 with top 36 and height 32 gives
// QRect(30, 92 + 160 + 36 = 288, 430, 32).
QRect rowRect(const QRect& column, int row, int top = 0, int height = kRowHeight) {
  return QRect(column.x(), kFirstRowTop + row * kRowPitch + top, column.width(), height);
}

}  // namespace

SetupForm::SetupForm(SetupActions actions, QWidget* owner)
    : MenuForm("frmSetup", actions.menu, owner), setup_(std::move(actions)) {
  setWindowTitle(text(kTextTitle));
  addLegend(canvas(), "lblOutputTermOpts", text(kTextTitle), kTitleRect, {.points = kTitlePoints});
  for (int r = 0; r < kRows; ++r) {
    const OptionRow& row = kOptionRows[r];
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // A one-line row takes the full 68-pixel height; a two-line row splits it into 36 pixels for
    // the label and 32 for the second line.
    if (!row.secondLabel) {
      addLegend(canvas(), row.label, text(row.textNumber), rowRect(kLabelColumn, r),
                {.points = kLabelPoints, .align = left});
    } else {
      addLegend(canvas(), row.label, text(row.textNumber), rowRect(kLabelColumn, r, 0, 36),
                {.points = kLabelPoints, .align = left});
      const LegendStyle second = row.secondIsNote
                                     ? LegendStyle{.points = kNotePoints,
                                                   .bold = false,
                                                   .colour = kNoteColour,
                                                   .align = left}
                                     : LegendStyle{.points = kLabelPoints, .align = left};
      addLegend(canvas(), row.secondLabel, text(row.secondTextNumber),
                rowRect(kLabelColumn, r, 36, 32), second);
    }
    for (int option : {kMain, kAux}) {
      // The option also indexes kOptionColumns, so Main sits at x 480 and Aux at x 640; the
      // capacitor row's Aux key is named "optTermCap(1)".
      const QByteArray name = QByteArray(row.pair) + "(" + QByteArray::number(option) + ")";
      KeyButton* key =
          addKey(canvas(), name.constData(), text(option == kMain ? kTextMain : kTextAux),
                 rowRect(kOptionColumns[option], r), kKeyPoints);
      options_[r][option] = key;
      connect(key, &KeyButton::clicked, this, [this, r, option] { choose(r, option); });
    }
    // Every row starts on Main until msDisplaySettings reads the driver.
    choose(r, kMain);
  }
  KeyButton* advanced =
      addKey(canvas(), "btnAdvanced", text(kTextAdvanced), kAdvancedRect, kKeyPoints);
  connect(advanced, &KeyButton::clicked, this, [this] {
    handleKey("btnAdvanced_Click", [this] {
      // System Information runs modal over this form, which may be destroyed before it returns, so
      // the redisplay runs only while the pointer is still set.
      QPointer<SetupForm> alive(this);
      if (setup_.systemInformation) setup_.systemInformation(this);
      // Coming back is an activation of its own.
      if (alive) msDisplaySettings();
    });
  });
  KeyButton* ok = addKey(canvas(), "btnOK", text(kTextOK), kOKRect, kKeyPoints);
  connect(ok, &KeyButton::clicked, this,
          [this] { handleKey("msSaveSettings", [this] { msSaveSettings(); }); });
}

void SetupForm::choose(int row, int option) {
  // Rows outside 0 to 4 and options other than 0 and 1 are ignored, so choice_ only ever holds
  // kMain or kAux.
  if (row < 0 || row >= kRows || (option != kMain && option != kAux)) return;
  choice_[row] = option;
  for (int o : {kMain, kAux})
    options_[row][o]->setBackgroundColour(
        QColor::fromRgb(o == option ? kChosenKeyColour : kKeyFaceColour));
}

void SetupForm::showModal() {
  // The first display runs through handleKey like a key's work, before the modal loop starts.
  handleKey("Form_Activate", [this] { msDisplaySettings(); });
  run();
}

void SetupForm::msDisplaySettings() {
  if (setup_.busyPointer) setup_.busyPointer(true);
  // wait(0) lets the host's messages run once before the driver is read.
  if (setup_.wait) setup_.wait(0);
  for (int r = 0; r < kRows; ++r) {
    // Without a defaultTerminal action every row reads 1; any answer other than 2 shows Main.
    const uint8_t terminal =
        setup_.defaultTerminal ? setup_.defaultTerminal(kOptionRows[r].functions[0]) : 1;
    choose(r, terminal == 2 ? kAux : kMain);
  }
  if (setup_.busyPointer) setup_.busyPointer(false);
}

void SetupForm::msSaveSettings() {
  if (setup_.busyPointer) setup_.busyPointer(true);
  // The 500 ms wait runs the host's messages, and one of them may close and delete the form, so
  // nothing of it is touched after that unless the pointer is still set.
  QPointer<SetupForm> alive(this);
  if (setup_.wait) setup_.wait(kStorePauseMs);
  if (!alive) return;
  for (int r = 0; r < kRows; ++r) {
    // Main stores terminal 1 and Aux stores 2; the current row stores it for both 7 and 10.
    const uint8_t terminal = choice_[r] == kAux ? 2 : 1;
    for (uint8_t function : kOptionRows[r].functions)
      if (function && setup_.setDefaultTerminal) setup_.setDefaultTerminal(function, terminal);
  }
  if (setup_.busyPointer) setup_.busyPointer(false);
  finish(1);
}

}  // namespace panel
