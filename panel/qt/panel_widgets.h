// Building blocks for the panel's forms: legends and keys put straight onto a panel canvas at
// their logical place and size.
#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

#include "panel/qt/fit_label.h"
#include "panel/qt/key_button.h"
#include "panel/qt/panel_canvas.h"
#include "panel/qt/panel_frame.h"

namespace panel {

struct LegendStyle {
  double points = 16;
  bool bold = true;
  QRgb colour = 0;  // 0: the panel's legend colour
  Qt::Alignment align = Qt::AlignCenter;
};

// A legend printed on the panel; it shrinks to fit its box.
FitLabel* addLegend(PanelCanvas* canvas, const char* name, const QString& text,
                    const QRect& logical, const LegendStyle& style = {});
// A group outline; put it on the canvas before the keys it surrounds.
PanelFrame* addFrame(PanelCanvas* canvas, const char* name, const QRect& logical,
                     const QString& title = QString(), double points = 14);
KeyButton* addKey(PanelCanvas* canvas, const char* name, const QString& caption,
                  const QRect& logical, double points);

}  // namespace panel
