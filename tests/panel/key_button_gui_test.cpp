// The panel's key: what its signals say for a finger (mouse) and for the Space bar, when a held
// key comes up, what it reports of typed keys, and how it looks. Screenshots go to
// TAVIX_SCREENSHOT_DIR.
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "panel/qt/key_button.h"
#include "panel/qt/panel_canvas.h"
#include "panel/qt/panel_style.h"
#include "panel_views_support.h"

namespace panel {
namespace {

class KeyButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 200);
    key->setGeometry(20, 20, 160, 100);
    other->setGeometry(200, 20, 160, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
  KeyButton* key = new KeyButton("Dev", &window);
  KeyButton* other = new KeyButton("Zero Dev", &window);
  QSignalSpy pressed{key, &KeyButton::pressed};
  QSignalSpy released{key, &KeyButton::released};
  QSignalSpy clicked{key, &KeyButton::clicked};
};

enum class Hold { Finger, SpaceBar };

void pressKey(KeyButton* key, Hold hold) {
  if (hold == Hold::Finger)
    QTest::mousePress(key, Qt::LeftButton);
  else
    QTest::keyPress(key, Qt::Key_Space);
}

void releaseKey(KeyButton* key, Hold hold) {
  if (hold == Hold::Finger)
    QTest::mouseRelease(key, Qt::LeftButton);
  else
    QTest::keyRelease(key, Qt::Key_Space);
}

TEST_F(KeyButtonTest, PressAndReleaseAreSignalledAndTheKeyIsHeldInBetween) {
  for (Hold hold : {Hold::Finger, Hold::SpaceBar}) {
    SCOPED_TRACE(hold == Hold::Finger ? "finger" : "space bar");
    pressed.clear();
    released.clear();
    clicked.clear();
    if (hold == Hold::SpaceBar) key->setFocus();
    pressKey(key, hold);
    EXPECT_TRUE(key->isHeldDown());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
    releaseKey(key, hold);
    EXPECT_FALSE(key->isHeldDown());
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
  }
  // A finger on the key does not take the keyboard's focus from where the panel keeps it.
  other->setFocus();
  QTest::mouseClick(key, Qt::LeftButton);
  EXPECT_TRUE(other->hasFocus());
}

// The deviation keys repeat for as long as the key says it is held; it must come up whenever
// it can no longer be released by the hand that holds it.
TEST_F(KeyButtonTest, AHeldKeyComesUpWhenItCannotBeReleasedAnyMore) {
  enum class Event { Disabled, Hidden, FocusMoved };
  struct Case {
    const char* name;
    Hold hold;
    Event event;
    bool stillHeld;
  };
  const Case cases[] = {
      {"disabled under a finger", Hold::Finger, Event::Disabled, false},
      {"hidden under a finger", Hold::Finger, Event::Hidden, false},
      {"focus moved under a finger", Hold::Finger, Event::FocusMoved, true},
      {"focus moved from the space bar", Hold::SpaceBar, Event::FocusMoved, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    key->setEnabled(true);
    key->show();
    key->setFocus();
    pressed.clear();
    released.clear();
    clicked.clear();
    pressKey(key, c.hold);
    ASSERT_TRUE(key->isHeldDown());
    switch (c.event) {
      case Event::Disabled:
        key->setEnabled(false);
        break;
      case Event::Hidden:
        key->hide();
        break;
      case Event::FocusMoved:
        other->setFocus();
        break;
    }
    EXPECT_EQ(key->isHeldDown(), c.stillHeld);
    EXPECT_EQ(released.count(), c.stillHeld ? 0 : 1);
    if (c.stillHeld) {
      releaseKey(key, c.hold);
      EXPECT_FALSE(key->isHeldDown());
      EXPECT_EQ(released.count(), 1);
      EXPECT_EQ(clicked.count(), 1);
    }
  }
}

TEST_F(KeyButtonTest, TypedKeysReachThePanelsKeyboardMap) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int ascii;  // 0: nothing reported
  };
  const Case cases[] = {
      {Qt::Key_5, Qt::NoModifier, "5", '5'},
      {Qt::Key_Period, Qt::NoModifier, ",", ','},
      {Qt::Key_BracketLeft, Qt::NoModifier, "[", '['},
      {Qt::Key_V, Qt::ShiftModifier, "V", 'V'},
      {Qt::Key_unknown, Qt::NoModifier, "\u00B0", 0xB0},  // degrees
      {Qt::Key_unknown, Qt::NoModifier, "\u00B5", 0xB5},  // micro
      {Qt::Key_E, Qt::ControlModifier, "", 5},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
      {Qt::Key_Return, Qt::NoModifier, "\r", 13},
      {Qt::Key_Left, Qt::NoModifier, "", 0},
      {Qt::Key_F5, Qt::NoModifier, "", 0},
  };
  key->setFocus();
  QSignalSpy typed(key, &KeyButton::keyPressed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ascii);
    typed.clear();
    QTest::sendKeyEvent(QTest::Click, key, c.key, QString::fromUtf8(c.text), c.modifiers);
    if (c.ascii == 0) {
      EXPECT_EQ(typed.count(), 0);
    } else {
      ASSERT_EQ(typed.count(), 1);
      EXPECT_EQ(typed.at(0).at(0).toInt(), c.ascii);
    }
  }
  EXPECT_EQ(clicked.count(), 0);  // typing on a key does not press it
}

TEST(KeyButtonLookTest, KeysShowTheirStatesAndLongCaptionsStayWhole) {
  QWidget window;
  PanelCanvas* canvas = PanelCanvas::fill(&window, QSize(760, 140));
  window.resize(760, 140);
  const char* const captions[] = {"DCV", "Dev", "Simulated 2-wire (10R-40M)", "Exit"};
  KeyButton* keys[4];
  for (int i = 0; i < 4; ++i) {
    keys[i] = new KeyButton(captions[i], canvas);
    canvas->place(keys[i], QRect(20 + i * 185, 20, 165, 100));
    keys[i]->setFontSize(24);
  }
  keys[0]->setBackgroundColour(QColor::fromRgb(kChosenKeyColour));
  keys[3]->setEnabled(false);
  keys[2]->setTag("15");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mousePress(keys[1], Qt::LeftButton);
  ASSERT_TRUE(keys[1]->isHeldDown());
  test::saveScreenshot(&window, "key_button_states.png");
  QTest::mouseRelease(keys[1], Qt::LeftButton);

  EXPECT_EQ(keys[2]->tag(), "15");
  EXPECT_EQ(keys[0]->captionFont().pointSizeF(), 24);
  QFont shrunk = keys[2]->captionFont();
  EXPECT_LT(shrunk.pointSizeF(), 24);
  QRect box = keys[2]->rect().adjusted(8, 8, -8, -11);
  QRect need = QFontMetrics(shrunk).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap,
                                                 keys[2]->caption());
  EXPECT_LE(need.width(), box.width());
  EXPECT_LE(need.height(), box.height());
}

}  // namespace
}  // namespace panel
