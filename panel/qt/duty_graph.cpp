#include "panel/qt/duty_graph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "panel/qt/panel_canvas.h"

namespace panel {

namespace {

constexpr double kHigh = 0, kLow = 1;
// Where the two levels sit in the box, as parts of its height from the top.
constexpr double kHighLevel = 0.2;
constexpr double kLowLevel = 0.8;

}  // namespace

DutyGraph::DutyGraph(QWidget* parent) : QWidget(parent) {
  setDutyCycle(percent_);
}

void DutyGraph::setDutyCycle(double percent) {
  percent_ = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
  const double lowLength = (100 - percent_) / 100 * kPeriod;
  const double highLength = percent_ / 100 * kPeriod;
  const bool edges = percent_ != 0 && percent_ != 100;
  // Each segment starts where the one before it ended: low, edge up, high, edge down, ...
  double x = kStart;
  for (int i = 0; i < kSegments; ++i) {
    Segment& s = segments_[size_t(i)];
    switch (i % 4) {
      case 0:
        s = {QLineF(x, kLow, x + lowLength, kLow), true};
        break;
      case 1:
        s = {QLineF(x, kLow, x, kHigh), edges};
        break;
      case 2:
        s = {QLineF(x, kHigh, x + highLength, kHigh), true};
        break;
      case 3:
        s = {QLineF(x, kHigh, x, kLow), edges};
        break;
    }
    x = s.line.x2();
  }
  update();
}

void DutyGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, std::max(1.0, 2 * panelScale(this)), Qt::SolidLine, Qt::FlatCap));
  const double unit = width() / kPictureWidth;
  const double high = height() * kHighLevel;
  const double low = height() * kLowLevel;
  const auto at = [&](QPointF point) {
    return QPointF(point.x() * unit, high + point.y() * (low - high));
  };
  // A level of no length is not drawn at all, not even as a dot.
  for (const Segment& s : segments_)
    if (s.visible && s.line.length() > 0) p.drawLine(at(s.line.p1()), at(s.line.p2()));
}

}  // namespace panel
