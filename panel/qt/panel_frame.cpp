#include "panel/qt/panel_frame.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "panel/qt/panel_canvas.h"
#include "panel/qt/panel_style.h"

namespace panel {

namespace {

// Logical lengths.
constexpr double kLine = 1.5;
constexpr double kRadius = 12;
constexpr double kTitleIndent = 18;
constexpr double kTitleGap = 6;

}  // namespace

PanelFrame::PanelFrame(QWidget* parent) : QWidget(parent) {
  setFont(panelFont(14));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PanelFrame::setTitle(const QString& title) {
  title_ = title;
  update();
}

void PanelFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = panelScale(this);
  const double line = std::max(1.0, kLine * s);
  const QFontMetricsF metrics(font());
  // With a legend the outline starts half the legend's height down, so the legend sits on it.
  const double top = title_.isEmpty() ? line / 2 : metrics.height() / 2;
  const QRectF outline = QRectF(rect()).adjusted(line / 2, top, -line / 2, -line / 2);

  QPainterPath path;
  path.addRoundedRect(outline, kRadius * s, kRadius * s);
  QColor ink = QColor::fromRgb(kNoteColour);
  ink.setAlpha(170);
  // Engraved: a dark groove with a light edge below it.
  p.setPen(QPen(QColor(0, 0, 0, 90), line));
  p.drawPath(path.translated(0, line));
  p.setPen(QPen(ink, line));
  p.drawPath(path);

  if (title_.isEmpty()) return;
  const double textWidth = metrics.horizontalAdvance(title_);
  const QRectF gap(kTitleIndent * s, 0, textWidth + 2 * kTitleGap * s, metrics.height());
  const PanelCanvas* canvas = PanelCanvas::of(this);
  p.fillRect(gap, canvas ? canvas->panelColour() : QColor::fromRgb(kPanelColour));
  p.setPen(QColor::fromRgb(kLegendColour));
  p.drawText(gap, Qt::AlignCenter, title_);
}

}  // namespace panel
