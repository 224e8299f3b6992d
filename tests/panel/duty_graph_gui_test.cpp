// The duty-cycle picture: two periods of 600 units from x = 120, low, edge, high, edge ..., with
// the edges gone and one level flat at the limits of the duty cycle; and what is painted.
#include <QImage>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "panel/qt/duty_graph.h"

namespace panel {
namespace {

struct DutyCase {
  double set;
  double drawn;  // the duty cycle the picture shows
  double low;    // length of segments 0 and 4
  double high;   // length of segments 2 and 6
  bool edges;    // segments 1, 3 and 5 shown
};

TEST(DutyGraphTest, SegmentsFollowTheDutyCycle) {
  const DutyCase cases[] = {
      {50, 50, 300, 300, true},  {25, 25, 450, 150, true},
      {0.5, 0.5, 597, 3, true},  {0, 0, 600, 0, false},
      {100, 100, 0, 600, false}, {-5, 0, 600, 0, false},
      {150, 100, 0, 600, false}, {std::numeric_limits<double>::quiet_NaN(), 0, 600, 0, false},
  };
  DutyGraph graph;
  for (const DutyCase& c : cases) {
    SCOPED_TRACE(c.set);
    graph.setDutyCycle(c.set);
    EXPECT_DOUBLE_EQ(graph.dutyCycle(), c.drawn);
    const auto& s = graph.segments();
    EXPECT_DOUBLE_EQ(s[0].line.x1(), DutyGraph::kStart);
    for (int i : {0, 4}) EXPECT_NEAR(s[size_t(i)].line.length(), c.low, 1e-9) << i;
    for (int i : {2, 6}) EXPECT_NEAR(s[size_t(i)].line.length(), c.high, 1e-9) << i;
    for (int i : {1, 3, 5}) EXPECT_EQ(s[size_t(i)].visible, c.edges) << i;
    // One segment starts where the one before it ends; two periods in all.
    for (size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i].line.p1(), s[i - 1].line.p2()) << i;
    EXPECT_DOUBLE_EQ(s[6].line.x2(), DutyGraph::kStart + 2 * DutyGraph::kPeriod);
  }
}

// At 100 % nothing is drawn on the low level; at 0 % nothing on the high level.
TEST(DutyGraphTest, PaintsOnlyTheLevelsOfItsLimit) {
  DutyGraph graph;
  graph.resize(300, 72);
  const auto whiteInRow = [&](double level) {
    QImage image(graph.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    graph.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // on black glass
    const int y = int(graph.height() * level);
    int white = 0;
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) > 200) ++white;
    return white;
  };
  graph.setDutyCycle(100);
  EXPECT_GT(whiteInRow(0.2), 0);
  EXPECT_EQ(whiteInRow(0.8), 0);
  graph.setDutyCycle(0);
  EXPECT_EQ(whiteInRow(0.2), 0);
  EXPECT_GT(whiteInRow(0.8), 0);
}

}  // namespace
}  // namespace panel
