// The small picture of the duty-cycle signal: two periods of a rectangular wave in white on the
// display glass, drawn as seven segments linDuty(0) to linDuty(6):
//
//   segment   what                      length (picture units)
//   0, 4      low level                 (100 - d) / 100 x 600
//   1, 3, 5   edge between the levels   shown only when d is neither 0 nor 100
//   2, 6      high level                d / 100 x 600
//
// One period is 600 units of the picture wide, segment 0 starts at 120, and the picture is 1440
// units wide and scales with its box. At 0 % and 100 % the wave is a flat line.
#pragma once

#include <QLineF>
#include <QWidget>

#include <array>

namespace panel {

class DutyGraph : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    QLineF line;  // in picture units; y 0 is the high level, 1 the low level
    bool visible = true;
  };
  static constexpr int kSegments = 7;
  static constexpr double kPeriod = 600;
  static constexpr double kStart = 120;
  static constexpr double kPictureWidth = 1440;

  explicit DutyGraph(QWidget* parent = nullptr);

  double dutyCycle() const { return percent_; }
  // Per cent of a period spent on the high level; kept within 0 to 100 (anything that is not a
  // number draws 0).
  void setDutyCycle(double percent);
  // The segments as they are drawn now (msDrawDutyGraph).
  const std::array<Segment, kSegments>& segments() const { return segments_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double percent_ = 50;
  std::array<Segment, kSegments> segments_{};
};

}  // namespace panel
