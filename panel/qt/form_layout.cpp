/*
 * Centres a form over its owner or a screen, and shrinks a font in half-point steps until a text
 * fits a box.
 */
#include "panel/qt/form_layout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace panel {

namespace {

constexpr double kSmallestPointSize = 8.0;
constexpr double kPointStep = 0.5;

}  // namespace

// The window must already have its final size, since it is centred by its current width and
// height. With no visible owner and no screen found, the window is not moved.
void centreWindow(QWidget* window, const QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible()) {
    area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
  } else {
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    area = screen->availableGeometry();
  }
  window->move(area.x() + (area.width() - window->width()) / 2,
               area.y() + (area.height() - window->height()) / 2);
}

QFont fittingFont(QFont font, const QString& text, QSize box) {
  // The bounds are as wide as the box and practically unlimited in height, so the measured
  // rectangle shows the full wrapped height and does not clip it.
  const QRect bounds(0, 0, box.width(), 1 << 20);
  // From a design size of 20 the sizes tried are 20, 19.5, ... 8, at most 25 tries. If none fits,
  // the font is left at 8. A design size below 8 is returned unchanged.
  for (double size = font.pointSizeF(); size >= kSmallestPointSize; size -= kPointStep) {
    font.setPointSizeF(size);
    QRect need = QFontMetrics(font).boundingRect(bounds, Qt::AlignCenter | Qt::TextWordWrap, text);
    if (need.width() <= box.width() && need.height() <= box.height()) return font;
  }
  return font;
}

}  // namespace panel
