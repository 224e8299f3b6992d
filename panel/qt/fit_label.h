// A label whose text shrinks to fit: drawn in the label's font when the text fits its box
// word-wrapped, else in the largest smaller size that does (a long value or a translated legend
// must stay whole). The label's own font stays the design font, so a panel that grows lets
// the text grow back.
#pragma once

#include <QFont>
#include <QLabel>

namespace panel {

class FitLabel : public QLabel {
 public:
  explicit FitLabel(QWidget* parent = nullptr);

  // The font the text is drawn in.
  QFont shownFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  mutable QString fittedFor_;
  mutable QFont fittedFrom_;
  mutable QSize fittedBox_;
  mutable QFont fitted_;
};

}  // namespace panel
