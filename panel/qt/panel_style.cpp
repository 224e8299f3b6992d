#include "panel/qt/panel_style.h"

namespace panel {

QFont panelFont(double points, bool bold) {
  QFont font("Arial");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace panel
