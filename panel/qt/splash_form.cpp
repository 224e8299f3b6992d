/*
 * Builds the start-up splash window: a frameless splash with brand, product, version and notice
 * legends and a progress bar on a 520 by 320 canvas, scaled for the owner and centred over the
 * owner's window. A timer that runs only while the window is shown calls pollProgress every 100
 * ms, and the bar follows the progress source, clamped to 0 to 100.
 */
#include "panel/qt/splash_form.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include "panel/qt/form_layout.h"
#include "panel/qt/panel_style.h"
#include "panel/qt/panel_widgets.h"

namespace panel {

namespace {

const QRect kBrandRect(30, 26, 460, 62);
const QRect kProductRect(30, 88, 460, 30);
const QRect kVersionRect(30, 128, 460, 46);
const QRect kNoticeRect(30, 182, 460, 52);
const QRect kBarRect(40, 250, 440, 26);
const char* const kNotice =
    "Front panel for the Tavix Plus multifunction calibrator.\n"
    "Copyright \u00A9 the Tavix developers.";
const char* const kBarStyle =
    "QProgressBar { border: 1px solid #3E7A55; border-radius: 4px; background: #0F2A1A; }"
    "QProgressBar::chunk { background: #E6E4D8; border-radius: 3px; }";

}  // namespace

QString versionCaption(int major, int minor) {
  // Only the minor number is padded to two digits: (1, 5) gives "V1.05" and (2, 12) gives "V2.12".
  return QString("V%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

SplashForm::SplashForm(int major, int minor, ProgressSource source, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), source_(std::move(source)) {
  setObjectName("frmSplash");
  setWindowTitle("Tavix Plus");
  PanelCanvas* canvas = PanelCanvas::fill(this, QSize(kWidth, kHeight));
  canvas->setEdgeColour(QColor::fromRgb(kPanelEdgeColour));
  addLegend(canvas, "lblBrand", "TAVIX PLUS", kBrandRect, {.points = 36});
  addLegend(canvas, "lblProduct", "Multifunction Calibrator", kProductRect,
            {.points = 15, .bold = false, .colour = kNoteColour});
  addLegend(canvas, "lblVersion", versionCaption(major, minor), kVersionRect,
            {.points = 24, .colour = kOutputTextColour});
  addLegend(canvas, "lblNotice", kNotice, kNoticeRect,
            {.points = 11, .bold = false, .colour = kNoteColour});

  // The bar runs from 0 to 100 and shows no text; setProgress keeps its value in that range.
  bar_ = new QProgressBar(canvas);
  bar_->setObjectName("progStartup");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setStyleSheet(kBarStyle);
  canvas->place(bar_, kBarRect);

  // The layout is in 520 by 320 panel units; at a scale of 1.5 the window becomes 780 by 480.
  const double s = panelScaleFor(owner);
  resize(int(std::lround(kWidth * s)), int(std::lround(kHeight * s)));
  centreWindow(this, owner ? owner->window() : nullptr);

  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { pollProgress(); });
}

void SplashForm::setProgress(int percent) {
  // 130 shows as 100 and -5 as 0.
  bar_->setValue(std::clamp(percent, 0, 100));
}

int SplashForm::progress() const {
  return bar_->value();
}

void SplashForm::pollProgress() {
  // Without a source the bar moves only through setProgress; an empty reading leaves it as it was.
  if (!source_) return;
  std::optional<int> percent;
  try {
    percent = source_();
  } catch (...) {
    return;  // the bar only shows how far the start-up got; a failed reading is no failure
  }
  if (percent) setProgress(*percent);
}

void SplashForm::showEvent(QShowEvent* event) {
  // Polling starts with showing and stops with hiding, so a hidden splash never reads the source.
  timer_.start();
  QWidget::showEvent(event);
}

void SplashForm::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

}  // namespace panel
