/*
 * Paints a label's text word-wrapped in a font fitted to its contents box. The fit is worked out
 * again only when the text, the design font or the box size has changed since the last time.
 */
#include "panel/qt/fit_label.h"

#include <QPainter>
#include <QStyle>

#include "panel/qt/form_layout.h"

namespace panel {

FitLabel::FitLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

QFont FitLabel::shownFont() const {
  const QSize box = contentsRect().size();
  // The cache fields are mutable, so this const getter can refresh them on the first paint after
  // any change.
  if (fittedFor_ != text() || fittedFrom_ != font() || fittedBox_ != box) {
    fittedFor_ = text();
    fittedFrom_ = font();
    fittedBox_ = box;
    fitted_ = fittingFont(font(), text(), box);
  }
  return fitted_;
}

void FitLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(shownFont());
  // drawItemText wraps only when Qt::TextWordWrap is in the flags, so the label's word-wrap
  // setting is passed on here.
  const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
  style()->drawItemText(&p, contentsRect(), flags, palette(), isEnabled(), text(),
                        foregroundRole());
}

}  // namespace panel
