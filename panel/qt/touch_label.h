// A legend or readout of the panel that answers a touch: pressed and released on it (the
// deviation title and readout open the deviation entry this way).
#pragma once

#include "panel/qt/fit_label.h"

namespace panel {

class TouchLabel : public FitLabel {
  Q_OBJECT

 public:
  explicit TouchLabel(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace panel
