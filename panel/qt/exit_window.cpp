/*
 * Builds the closing-down window on a panel canvas 400 x 120 logical pixels, with the given text
 * as both its window title and its one 20-point legend. The window is then sized to the owner's
 * panel scale and centred on the owner's top-level window. Showing it shows the wait cursor, and
 * hiding it restores the cursor.
 */
#include "panel/qt/exit_window.h"

#include <cmath>

#include "panel/qt/form_layout.h"
#include "panel/qt/panel_style.h"
#include "panel/qt/panel_text.h"
#include "panel/qt/panel_widgets.h"

namespace panel {

namespace {

const QRect kTextRect(20, 16, 360, 88);

}  // namespace

ExitWindow::ExitWindow(const std::string& text, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName("frmExiting");
  setWindowTitle(displayText(text));
  PanelCanvas* canvas = PanelCanvas::fill(this, QSize(kWidth, kHeight));
  canvas->setEdgeColour(QColor::fromRgb(kPanelEdgeColour));
  addLegend(canvas, "lblExiting", displayText(text), kTextRect, {.points = 20});
  const double s = panelScaleFor(owner);
  // The design size is scaled and rounded, so at a scale of 1.5 the window comes out 600 x 180
  // pixels.
  resize(int(std::lround(kWidth * s)), int(std::lround(kHeight * s)));
  centreWindow(this, owner ? owner->window() : nullptr);
}

void ExitWindow::showEvent(QShowEvent* event) {
  cursor_.show();
  QWidget::showEvent(event);
}

void ExitWindow::hideEvent(QHideEvent* event) {
  cursor_.restore();
  QWidget::hideEvent(event);
}

}  // namespace panel
