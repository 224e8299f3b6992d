// The panel canvas: children at logical places, lettering and the panel itself scale evenly
// with the window, centred, with the rest of the window dark.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "panel/qt/key_button.h"
#include "panel/qt/panel_canvas.h"
#include "panel/qt/panel_style.h"

namespace panel {
namespace {

TEST(PanelCanvasTest, ChildrenAndLetteringScaleEvenlyAndCentred) {
  PanelCanvas canvas;
  QLabel* label = new QLabel("Dev", &canvas);
  canvas.place(label, QRect(100, 100, 200, 50));
  setLogicalFontSize(label, 12);
  // A key inside a group frame sits relative to the frame.
  QFrame* frame = new QFrame(&canvas);
  canvas.place(frame, QRect(100, 300, 300, 200));
  KeyButton* key = new KeyButton("x10", frame);
  canvas.place(key, QRect(10, 20, 100, 40));
  key->setFontSize(20);
  canvas.show();
  QSignalSpy rescaled(&canvas, &PanelCanvas::rescaled);

  struct Case {
    QSize window;
    QRect label;
    double points;
    QRect frame;
    QRect key;
  };
  const Case cases[] = {
      {{800, 600}, {100, 100, 200, 50}, 12, {100, 300, 300, 200}, {10, 20, 100, 40}},
      {{1600, 1200}, {200, 200, 400, 100}, 24, {200, 600, 600, 400}, {20, 40, 200, 80}},
      // Wider than the panel: the panel is centred across, the sides stay dark.
      {{2000, 1200}, {400, 200, 400, 100}, 24, {400, 600, 600, 400}, {20, 40, 200, 80}},
      // Taller: centred down.
      {{1600, 1500}, {200, 350, 400, 100}, 24, {200, 750, 600, 400}, {20, 40, 200, 80}},
      {{400, 300}, {50, 50, 100, 25}, 6, {50, 150, 150, 100}, {5, 10, 50, 20}},
      {{1024, 768}, {128, 128, 256, 64}, 15.36, {128, 384, 384, 256}, {13, 26, 128, 51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window.width());
    rescaled.clear();
    canvas.resize(c.window);
    EXPECT_EQ(rescaled.count(), 1);
    EXPECT_EQ(label->geometry(), c.label);
    EXPECT_NEAR(label->font().pointSizeF(), c.points, 1e-9);
    EXPECT_EQ(frame->geometry(), c.frame);
    EXPECT_EQ(key->geometry(), c.key);
    EXPECT_NEAR(key->font().pointSizeF(), 20 * c.points / 12, 1e-9);
    EXPECT_EQ(key->fontSize(), 20);
    EXPECT_NEAR(panelScale(key), c.points / 12, 1e-9);
  }

  // Placing and lettering after the canvas has its size take the present scale at once.
  canvas.resize(1600, 1200);
  QLabel* late = new QLabel("late", &canvas);
  canvas.place(late, QRect(0, 0, 80, 20));
  setLogicalFontSize(late, 10);
  EXPECT_EQ(late->geometry(), QRect(0, 0, 160, 40));
  EXPECT_DOUBLE_EQ(late->font().pointSizeF(), 20);
}

TEST(PanelCanvasTest, TheRestOfTheWindowIsDark) {
  PanelCanvas canvas;
  canvas.resize(2000, 1200);
  EXPECT_EQ(canvas.panelRect(), QRect(200, 0, 1600, 1200));
  QImage shot = canvas.grab().toImage();
  EXPECT_EQ(shot.pixel(100, 600), kSurroundColour);
  EXPECT_EQ(shot.pixel(1900, 600), kSurroundColour);
  EXPECT_EQ(shot.pixel(1000, 600), kPanelColour);
}

}  // namespace
}  // namespace panel
