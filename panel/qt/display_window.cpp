#include "panel/qt/display_window.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "panel/qt/panel_canvas.h"

namespace panel {

namespace {

// Logical lengths.
constexpr double kOuterRadius = 12;
constexpr double kGlassRadius = 7;
constexpr double kRuleInset = 12;

}  // namespace

DisplayWindow::DisplayWindow(QWidget* parent) : QWidget(parent) {}

void DisplayWindow::addRule(int logicalY) {
  rules_.push_back(logicalY);
  update();
}

void DisplayWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = panelScale(this);
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

  // The bezel: a dark moulding, lit from above.
  QLinearGradient moulding(outer.topLeft(), outer.bottomLeft());
  moulding.setColorAt(0.0, QColor(0x4A, 0x52, 0x4D));
  moulding.setColorAt(0.5, QColor(0x22, 0x27, 0x24));
  moulding.setColorAt(1.0, QColor(0x12, 0x15, 0x13));
  p.setPen(QPen(QColor(0, 0, 0, 160), std::max(1.0, s)));
  p.setBrush(moulding);
  p.drawRoundedRect(outer, kOuterRadius * s, kOuterRadius * s);

  const QRectF glass = outer.adjusted(kBezel * s, kBezel * s, -kBezel * s, -kBezel * s);
  p.setPen(QPen(QColor(0, 0, 0), std::max(1.0, 1.5 * s)));
  p.setBrush(QColor::fromRgb(kDisplayGlassColour));
  p.drawRoundedRect(glass, kGlassRadius * s, kGlassRadius * s);

  QColor rule = QColor::fromRgb(kDisplayDimColour);
  rule.setAlpha(90);
  p.setPen(QPen(rule, std::max(1.0, s)));
  for (int y : rules_) {
    const double at = y * s;
    p.drawLine(QPointF(glass.left() + kRuleInset * s, at),
               QPointF(glass.right() - kRuleInset * s, at));
  }
}

QWidget* makeCover(QWidget* parent, const char* name, QRgb colour) {
  auto* cover = new QWidget(parent);
  cover->setObjectName(name);
  cover->setAutoFillBackground(true);
  QPalette palette = cover->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(colour));
  cover->setPalette(palette);
  return cover;
}

}  // namespace panel
