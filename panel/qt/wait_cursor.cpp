/*
 * Takes one wait cursor on Qt's override stack and gives it back at most once; repeated calls of
 * either do nothing.
 */
#include "panel/qt/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace panel {

void WaitCursor::show() {
  if (shown_) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  shown_ = true;
}

void WaitCursor::restore() {
  if (!shown_) return;
  shown_ = false;
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace panel
