/*
 * Emits clicked when the left button is pressed on the label and then released inside it; a
 * release outside or by another button emits nothing.
 */
#include "panel/qt/touch_label.h"

#include <QMouseEvent>

namespace panel {

TouchLabel::TouchLabel(QWidget* parent) : FitLabel(parent) {}

void TouchLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void TouchLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace panel
