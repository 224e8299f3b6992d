#include "panel/qt/progress_form.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>

#include "panel/qt/form_layout.h"

namespace panel {

namespace {

constexpr double kLabelPointSize = 14.25;
const QColor kDarkBlue(0x00, 0x00, 0x80);
const QRect kLabelRect(10, 6, 253, 42);
const QRect kBarRect(18, 54, 237, 18);

}  // namespace

ProgressForm::ProgressForm(const QString& label, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
  setObjectName("frmProgress");
  setFixedSize(kWidth, kHeight);
  setWindowTitle(label);
  // Input to the rest of the program waits while the unit starts or stops.
  setWindowModality(Qt::ApplicationModal);

  label_->setObjectName("lblProgress");
  label_->setGeometry(kLabelRect);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  QFont font("Arial");
  font.setPointSizeF(kLabelPointSize);
  label_->setFont(fittingFont(font, label, kLabelRect.size()));
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, kDarkBlue);
  label_->setPalette(palette);
  label_->setText(label);

  bar_->setObjectName("progProgress");
  bar_->setGeometry(kBarRect);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);

  centreWindow(this, owner);
  cursor_.show();
}

void ProgressForm::setPercent(int percent) {
  bar_->setValue(percent);
}

void ProgressForm::finish() {
  hide();
  cursor_.restore();
}

// The background picture: a pale steel gradient inside a thin dark blue frame.
void ProgressForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient fill(0, 0, 0, height());
  fill.setColorAt(0.0, QColor(0xF4, 0xF7, 0xFC));
  fill.setColorAt(1.0, QColor(0xB8, 0xC8, 0xE0));
  p.fillRect(rect(), fill);
  p.setPen(QPen(kDarkBlue, 1));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0xB0), 1));
  p.drawRect(rect().adjusted(2, 2, -3, -3));
}

}  // namespace panel
