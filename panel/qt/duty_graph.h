// The small picture of the duty-cycle signal: two periods of a rectangular wave in white on the
// display glass. One period is 600 units of the picture wide and the first low level starts at
// 120; the picture is 1440 units wide and scales with its box. At 0 % and 100 % the wave is a
// flat line without edges.
#pragma once

#include <QWidget>

namespace panel {

class DutyGraph : public QWidget {
  Q_OBJECT

 public:
  explicit DutyGraph(QWidget* parent = nullptr);

  double dutyCycle() const { return percent_; }
  // Per cent of a period spent on the high level; kept within 0 to 100.
  void setDutyCycle(double percent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double percent_ = 50;
};

}  // namespace panel
