/*
 * Builds frmInterlock's fixed layout once, with captions from the text table. It refreshes the
 * parts that change each time it is shown, from the public members. OK and Cancel set
 * mbContinueOutput before closing the dialog. showModal scales and centres the dialog, runs it,
 * and reads the flag only if the dialog still exists.
 */
#include "panel/qt/interlock_dialog.h"

#include <QPointer>

#include <cmath>

#include "panel/qt/form_layout.h"
#include "panel/qt/panel_style.h"
#include "panel/qt/panel_widgets.h"

namespace panel {

namespace {

constexpr int kTextConfirm = 800;
constexpr int kTextNewTerminals = 801;
constexpr int kTextOK = 203;
constexpr int kTextCancel = 204;

const QRect kConfirmRect(16, 14, 490, 34);
const QRect kOutputRect(16, 50, 490, 100);
const QRect kTerminalsRect(16, 152, 490, 26);
const QRect kTerminalNameRect(16, 178, 490, 38);
const QRect kOKRect(36, 230, 206, 74);
const QRect kCancelRect(280, 230, 206, 74);
constexpr double kOutputPoints = 48;
constexpr double kKeyPoints = 22;

}  // namespace

InterlockDialog::InterlockDialog(const TextLookup& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("frmInterlock");
  setWindowTitle(lookupText(text, kTextConfirm));
  // The canvas lays out children in logical pixels at the 522 x 320 design size.
  canvas_ = PanelCanvas::fill(this, QSize(kWidth, kHeight));
  canvas_->setEdgeColour(QColor::fromRgb(kPanelEdgeColour));

  lblConfirm_ = addLegend(canvas_, "lblConfirm", lookupText(text, kTextConfirm), kConfirmRect,
                          {.points = 16});
  lblOutput_ = addLegend(canvas_, "lblOutput", QString(), kOutputRect,
                         {.points = kOutputPoints, .colour = kOutputTextColour});
  lblTerminals_ = addLegend(canvas_, "lblTerminals", lookupText(text, kTextNewTerminals),
                            kTerminalsRect, {.points = 13, .bold = false, .colour = kNoteColour});
  lblTerminalName_ =
      addLegend(canvas_, "lblTerminalName", QString(), kTerminalNameRect, {.points = 18});
  btnOK_ = addKey(canvas_, "btnOK", lookupText(text, kTextOK), kOKRect, kKeyPoints);
  btnCancel_ = addKey(canvas_, "btnCancel", lookupText(text, kTextCancel), kCancelRect, kKeyPoints);

  connect(btnOK_, &KeyButton::clicked, this, [this] {
    mbContinueOutput = true;
    accept();
  });
  connect(btnCancel_, &KeyButton::clicked, this, [this] {
    mbContinueOutput = false;
    reject();
  });
  // This is only the design size. showModal resizes again by the panel scale on every showing.
  resize(kWidth, kHeight);
}

bool InterlockDialog::showModal() {
  const double s = panelScaleFor(parentWidget());
  resize(int(std::lround(kWidth * s)), int(std::lround(kHeight * s)));
  // Centring comes after the resize, because centreWindow uses the dialog's current size.
  centreWindow(this, parentWidget() ? parentWidget()->window() : nullptr);
  QPointer<InterlockDialog> alive(this);
  // The result of exec is not used. The outcome is read from mbContinueOutput, which only the OK
  // key sets true.
  exec();
  // alive is tested first, so mbContinueOutput is never read from a dialog destroyed during exec.
  return alive && mbContinueOutput;
}

void InterlockDialog::showEvent(QShowEvent* event) {
  mbContinueOutput = false;
  lblOutput_->setText(displayText(mSOutput));
  // The name is cleared as well as hidden, so an mSTerminals from an earlier showing cannot
  // reappear.
  lblTerminalName_->setText(mbNewTerminals ? displayText(mSTerminals) : QString());
  lblTerminals_->setVisible(mbNewTerminals);
  lblTerminalName_->setVisible(mbNewTerminals);
  QDialog::showEvent(event);
}

}  // namespace panel
