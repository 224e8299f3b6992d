#include "panel/qt/duty_graph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "panel/qt/panel_canvas.h"

namespace panel {

namespace {

constexpr double kPictureWidth = 1440;
constexpr double kPeriod = 600;
constexpr double kStart = 120;
constexpr double kHighLevel = 0.2;  // of the picture's height, from the top
constexpr double kLowLevel = 0.8;

}  // namespace

DutyGraph::DutyGraph(QWidget* parent) : QWidget(parent) {}

void DutyGraph::setDutyCycle(double percent) {
  percent_ = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
  update();
}

void DutyGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, std::max(1.0, 2 * panelScale(this)), Qt::SolidLine, Qt::FlatCap));
  const double unit = width() / kPictureWidth;
  const double low = height() * kLowLevel;
  const double high = height() * kHighLevel;
  const bool edges = percent_ != 0 && percent_ != 100;
  const double lowLength = (100 - percent_) / 100 * kPeriod * unit;
  const double highLength = percent_ / 100 * kPeriod * unit;

  double x = kStart * unit;
  for (int period = 0; period < 2; ++period) {
    p.drawLine(QPointF(x, low), QPointF(x + lowLength, low));
    x += lowLength;
    if (edges) p.drawLine(QPointF(x, low), QPointF(x, high));
    p.drawLine(QPointF(x, high), QPointF(x + highLength, high));
    x += highLength;
    if (edges && period == 0) p.drawLine(QPointF(x, high), QPointF(x, low));
  }
}

}  // namespace panel
