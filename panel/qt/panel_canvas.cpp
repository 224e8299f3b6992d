#include "panel/qt/panel_canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include "panel/qt/panel_style.h"

namespace panel {

namespace {

const char* const kLogicalRectProperty = "panelLogicalRect";
const char* const kLogicalPointsProperty = "panelLogicalPoints";
// Qt refuses point sizes of zero; a canvas squeezed to nothing still letters legibly small.
constexpr double kSmallestPoints = 1.0;

int scaled(int v, double s) {
  return static_cast<int>(std::lround(v * s));
}

// Scales both edges rather than the size, so that keys that touch in the design still touch.
QRect scaledRect(const QRect& r, double s, QPoint offset) {
  int left = scaled(r.left(), s), top = scaled(r.top(), s);
  int right = scaled(r.left() + r.width(), s), bottom = scaled(r.top() + r.height(), s);
  return QRect(left + offset.x(), top + offset.y(), right - left, bottom - top);
}

void setPointSize(QWidget* widget, double points) {
  QFont font = widget->font();
  font.setPointSizeF(std::max(points, kSmallestPoints));
  widget->setFont(font);
}

}  // namespace

PanelCanvas::PanelCanvas(QWidget* parent, QSize logicalSize)
    : QWidget(parent), logicalSize_(logicalSize), panelColour_(QColor::fromRgb(kPanelColour)) {
  setObjectName("panelCanvas");
}

PanelCanvas* PanelCanvas::fill(QWidget* form, QSize logicalSize) {
  auto* canvas = new PanelCanvas(form, logicalSize);
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(canvas);
  return canvas;
}

PanelCanvas* PanelCanvas::of(const QWidget* widget) {
  if (!widget || widget->isWindow()) return nullptr;
  for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
    if (auto* canvas = qobject_cast<PanelCanvas*>(p)) return canvas;
    if (p->isWindow()) break;
  }
  return nullptr;
}

double PanelCanvas::scale() const {
  if (width() <= 0 || height() <= 0 || logicalSize_.isEmpty()) return 1.0;
  return std::min(double(width()) / logicalSize_.width(), double(height()) / logicalSize_.height());
}

QRect PanelCanvas::panelRect() const {
  return toCanvas(QRect(QPoint(0, 0), logicalSize_));
}

QRect PanelCanvas::toCanvas(const QRect& logical) const {
  const double s = scale();
  const QPoint offset((width() - scaled(logicalSize_.width(), s)) / 2,
                      (height() - scaled(logicalSize_.height(), s)) / 2);
  return scaledRect(logical, s, offset);
}

void PanelCanvas::place(QWidget* widget, const QRect& logical) {
  widget->setProperty(kLogicalRectProperty, logical);
  apply(widget);
}

void PanelCanvas::setPanelColour(const QColor& colour) {
  panelColour_ = colour;
  update();
}

void PanelCanvas::setEdgeColour(const QColor& colour) {
  edgeColour_ = colour;
  update();
}

void PanelCanvas::apply(QWidget* widget) const {
  const QVariant rect = widget->property(kLogicalRectProperty);
  if (rect.isValid()) {
    widget->setGeometry(widget->parentWidget() == this
                            ? toCanvas(rect.toRect())
                            : scaledRect(rect.toRect(), scale(), QPoint(0, 0)));
  }
  const QVariant points = widget->property(kLogicalPointsProperty);
  if (points.isValid()) setPointSize(widget, points.toDouble() * scale());
}

void PanelCanvas::relayout() {
  for (QWidget* widget : findChildren<QWidget*>())
    if (of(widget) == this) apply(widget);
  emit rescaled();
}

void PanelCanvas::resizeEvent(QResizeEvent*) {
  relayout();
}

void PanelCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgb(kSurroundColour));
  p.fillRect(panelRect(), panelColour_);
  if (edgeColour_.isValid()) {
    const double width = std::max(2.0, 3 * scale());
    const QRectF rim = QRectF(panelRect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(edgeColour_, width));
    p.drawRect(rim);
    p.setPen(QPen(edgeColour_.darker(250), 1));
    p.drawRect(rim.adjusted(width / 2 + 0.5, width / 2 + 0.5, -width / 2 - 0.5, -width / 2 - 0.5));
  }
}

void setLogicalFontSize(QWidget* widget, double points) {
  widget->setProperty(kLogicalPointsProperty, points);
  if (PanelCanvas* canvas = PanelCanvas::of(widget))
    canvas->apply(widget);
  else
    setPointSize(widget, points);
}

double logicalFontSize(const QWidget* widget) {
  return widget->property(kLogicalPointsProperty).toDouble();
}

double panelScale(const QWidget* widget) {
  const PanelCanvas* canvas = PanelCanvas::of(widget);
  return canvas ? canvas->scale() : 1.0;
}

double panelScaleFor(const QWidget* owner) {
  if (owner) {
    if (auto* canvas = qobject_cast<const PanelCanvas*>(owner)) return canvas->scale();
    if (PanelCanvas* canvas = PanelCanvas::of(owner)) return canvas->scale();
    // The owner's own panel, not one of the forms it already owns.
    QWidget* window = owner->window();
    if (auto* canvas = qobject_cast<const PanelCanvas*>(window)) return canvas->scale();
    for (PanelCanvas* canvas : window->findChildren<PanelCanvas*>())
      if (canvas->window() == window) return canvas->scale();
  }
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return 1.0;
  const QRect area = screen->geometry();
  return std::min(double(area.width()) / PanelCanvas::kPanelWidth,
                  double(area.height()) / PanelCanvas::kPanelHeight);
}

}  // namespace panel
