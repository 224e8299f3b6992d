#include "panel/qt/ramp_picture.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

namespace panel {

namespace {

constexpr int kSteps = 4;
const QColor kWarningYellow(0xFF, 0xD4, 0x00);
const QColor kWarningBlack(0x1A, 0x1A, 0x1A);
const QColor kArrowRed(0xD0, 0x10, 0x10);

void drawArrow(QPainter& p, QPointF from, QPointF to) {
  constexpr double kHeadLength = 18, kHeadHalfWidth = 9;
  QLineF shaft(from, to);
  QPointF along = (to - from) / shaft.length();
  QPointF across(-along.y(), along.x());
  QPointF headBase = to - along * kHeadLength;
  p.setPen(QPen(kArrowRed, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, headBase);
  p.setPen(Qt::NoPen);
  p.setBrush(kArrowRed);
  p.drawPolygon(
      QPolygonF({to, headBase + across * kHeadHalfWidth, headBase - across * kHeadHalfWidth}));
}

// Drawn rising in a 100 x 100 box; a falling ramp is its mirror image with the arrow turned
// round, so that it always reads from left to right.
void drawRamp(QPainter& p, bool rampUp) {
  // Warning plate with a black edge.
  p.setPen(QPen(kWarningBlack, 4));
  p.setBrush(kWarningYellow);
  p.drawRoundedRect(QRectF(2, 2, 96, 96), 8, 8);

  // The staircase, filled black from the base line.
  QPainterPath stairs;
  const double left = 12, base = 88, stepW = 19, stepH = 17;
  stairs.moveTo(left, base);
  for (int i = 0; i < kSteps; ++i) {
    stairs.lineTo(left + i * stepW, base - (i + 1) * stepH);
    stairs.lineTo(left + (i + 1) * stepW, base - (i + 1) * stepH);
  }
  stairs.lineTo(left + kSteps * stepW, base);
  stairs.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kWarningBlack);
  p.drawPath(stairs);

  // The arrow along the stairs, pointing the way the output goes.
  if (rampUp)
    drawArrow(p, QPointF(14, 62), QPointF(82, 6));
  else
    drawArrow(p, QPointF(82, 6), QPointF(14, 62));

  // The high-voltage flash on the high end of the stairs.
  QPolygonF flash({QPointF(74, 34), QPointF(57, 62), QPointF(67, 62), QPointF(59, 86),
                   QPointF(82, 54), QPointF(71, 54), QPointF(81, 34)});
  p.setPen(QPen(kWarningBlack, 1.5));
  p.setBrush(kWarningYellow);
  p.drawPolygon(flash);
}

}  // namespace

QPixmap rampPicture(bool rampUp, int side) {
  QPixmap picture(side, side);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QTransform toBox = QTransform::fromScale(side / 100.0, side / 100.0);
  if (!rampUp) toBox = QTransform(-1, 0, 0, 1, 100, 0) * toBox;
  p.setTransform(toBox);
  drawRamp(p, rampUp);
  return picture;
}

}  // namespace panel
