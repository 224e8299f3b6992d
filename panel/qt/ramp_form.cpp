#include "panel/qt/ramp_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "panel/qt/form_layout.h"
#include "panel/qt/ramp_picture.h"

namespace panel {

namespace {

const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QRect kPictureRect(12, 12, 96, 96);
const QRect kWarningRect(120, 12, 348, 96);
const QRect kBarRect(12, 120, 456, 28);
// Starts below the ramping-down height, so that only a window ramping up shows it.
const QRect kButtonRect(12, 172, 456, 48);
constexpr double kWarningPointSize = 18;
constexpr double kButtonPointSize = 16;
const char* const kDefaultStopCaption = "Stop Output";

QString fromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

RampForm::RampForm(const platform::RampWindowSetup& setup, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      picture_(new QLabel(this)),
      warning_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      stop_(new QPushButton(this)),
      stoppingText_(fromUtf8(setup.stoppingLabel)) {
  setObjectName("frmRamping");
  setFixedSize(kWidth, setup.rampUp ? kHeightUp : kHeightDown);
  setWindowTitle(fromUtf8(setup.label));
  // Only Stop Output may be pressed while the output ramps; the rest waits.
  setWindowModality(Qt::ApplicationModal);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kYellow);
  setPalette(palette);
  setAutoFillBackground(true);

  picture_->setObjectName("picRamp");
  picture_->setGeometry(kPictureRect);
  picture_->setPixmap(rampPicture(setup.rampUp, kPictureRect.width()));

  warning_->setObjectName("lblWarning");
  warning_->setGeometry(kWarningRect);
  warning_->setAlignment(Qt::AlignCenter);
  warning_->setWordWrap(true);
  warning_->setTextFormat(Qt::PlainText);
  QPalette red = warning_->palette();
  red.setColor(QPalette::WindowText, kRed);
  warning_->setPalette(red);
  showWarning(fromUtf8(setup.label));

  bar_->setObjectName("progRamp");
  bar_->setGeometry(kBarRect);
  bar_->setRange(0, 100);
  bar_->setValue(setup.rampUp ? 0 : 100);
  bar_->setTextVisible(false);

  stop_->setObjectName("cmdStopOutput");
  stop_->setGeometry(kButtonRect);
  QFont buttonFont("Arial");
  buttonFont.setPointSizeF(kButtonPointSize);
  buttonFont.setBold(true);
  stop_->setFont(buttonFont);
  stop_->setText(setup.stopCaption.empty() ? QString(kDefaultStopCaption)
                                           : fromUtf8(setup.stopCaption));
  stop_->setEnabled(setup.rampUp);
  QObject::connect(stop_, &QPushButton::clicked, this, [this] { onStopOutput(); });

  centreWindow(this, owner);
}

void RampForm::showWarning(const QString& text) {
  QFont font("Arial");
  font.setPointSizeF(kWarningPointSize);
  font.setBold(true);
  warning_->setFont(fittingFont(font, text, kWarningRect.size()));
  warning_->setText(text);
}

void RampForm::setPercent(int percent) {
  bar_->setValue(percent);
}

void RampForm::onStopOutput() {
  if (stopPressed_ || !stop_->isEnabled()) return;
  stopPressed_ = true;
  cursor_.show();
  showWarning(stoppingText_);
  // Let the new label and cursor reach the screen before the control takes its next step.
  QPointer<RampForm> alive(this);
  ++handlingClick_;
  QCoreApplication::processEvents();
  if (alive) --handlingClick_;
}

void RampForm::finish() {
  hide();
  cursor_.restore();
}

// A dark edge keeps the borderless window apart from what lies behind it.
void RampForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(Qt::black, 2));
  p.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace panel
