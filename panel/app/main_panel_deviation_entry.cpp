// The deviation typed in per cent: a touch on the deviation legend or readout (or the "%" key)
// opens a small box in its place; Enter sets the deviation and the output again. The box takes
// an optional sign, one integer digit and up to three decimals (-9.999 % to 9.999 %):
//
//   state              sign          digit            "." or ","       other
//   start              after sign    integer digit    separator        refuse
//   after sign         refuse        integer digit    separator        refuse
//   integer digit      refuse        refuse           separator        refuse
//   separator          refuse        1 decimal        refuse           refuse
//   1 decimal          refuse        2 decimals       refuse           refuse
//   2 decimals         refuse        3 decimals       refuse           refuse
//   3 decimals         refuse        refuse           refuse           refuse
#include <QKeyEvent>
#include <QRegularExpression>

#include <cmath>

#include "panel/app/main_panel_controller.h"
#include "panel/model/numbers.h"

namespace panel {

namespace {

constexpr char kNoDeviation[] = "- - -";
constexpr int kReturn = 13;

// What the deviation field takes while it is typed: an optional sign, at most one whole digit,
// and after a point or comma at most three decimals.
bool acceptedDeviationText(const QString& text) {
  static const QRegularExpression kPartialDeviation(
      QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]?([.,][0-9]{0,3})?")));
  return kPartialDeviation.match(text).hasMatch();
}

}  // namespace

void MainPanelController::connectDeviationEntry() {
  MainPanelView& v = view_;
  connect(v.lblDevTitle, &TouchLabel::clicked, this, [this] {
    if (view_.lblDevPercent->isVisibleTo(&view_)) onDevEntryTouched();
  });
  connect(v.lblDevPercent, &TouchLabel::clicked, this, [this] { onDevEntryTouched(); });
  v.txtDevEntry->installEventFilter(this);
  v.txtDevEntry->setReadOnly(true);
}

void MainPanelController::onDevEntryTouched() {
  if (!usable(view_.btnDevZero)) return;
  // The entry's failures are not shown to the operator; the auto-repeat is left alone.
  runKey(
      "msOpenDevEntry", [&] { ignoreFailure("msOpenDevEntry", [&] { msOpenDevEntry(); }); }, false);
}

void MainPanelController::msOpenDevEntry() {
  MainPanelView& v = view_;
  v.lblDevPercent->hide();
  v.txtDevEntry->show();
  v.lblDevEntryPctSign->show();
  QString text = v.lblDevPercent->text().trimmed();
  v.txtDevEntry->setReadOnly(false);
  if (text == kNoDeviation) text = "0";
  if (text.endsWith(QLatin1Char('%'))) text.chop(1);
  v.txtDevEntry->setText(text);
  v.txtDevEntry->setFocus();
  v.txtDevEntry->setCursorPosition(int(text.size()));
}

bool MainPanelController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_.txtRiseTimens) return riseTimeKey(event);
  if (watched != view_.txtDevEntry || event->type() != QEvent::KeyPress) return false;
  const int ascii = keyAscii(*static_cast<QKeyEvent*>(event));
  if (ascii == kReturn) {
    runKey(
        "msApplyDevEntry",
        [&] {
          ignoreFailure("msApplyDevEntry", [&] { msApplyDevEntry(); });
          closeDevEntry();
        },
        false);
    return true;
  }
  if (ascii < 32 || ascii > 255) return false;  // backspace and the like act as usual
  // The text the key would make; a key that makes it unreadable is dropped.
  QLineEdit* box = view_.txtDevEntry;
  const QString text = box->text();
  const int from = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
  const int length = box->hasSelectedText() ? int(box->selectedText().size()) : 0;
  const QString would = text.left(from) + QChar(char16_t(ascii)) + text.mid(from + length);
  return !acceptedDeviationText(would);
}

void MainPanelController::msApplyDevEntry() {
  MainPanelView& v = view_;
  busy(true);
  v.txtDevEntry->setReadOnly(true);
  const double percent = gfParseNumber(v.txtDevEntry->text().toStdString());
  // Whole parts per million, halves to even.
  model_.calibrator.msSetDevPPM(int32_t(std::nearbyint(percent * 10000)));
  bool changed = false;
  model_.calibrator.gfSetOutputValue(model_.calibrator.gfGetOutputValue(), changed);
  msShowPresentOutput(false);
  closeDevEntry();
  if (changed) msSetControlsForModeAndFunction();
}

void MainPanelController::closeDevEntry() {
  // Also after a failure half-way: the box never stays open with the pointer busy.
  MainPanelView& v = view_;
  v.txtDevEntry->setReadOnly(true);
  v.txtDevEntry->hide();
  v.lblDevEntryPctSign->hide();
  v.lblDevPercent->show();
  v.txtFocusTarget->setFocus();
  busy(false);
}

}  // namespace panel
