// The splash form while the unit starts (version, bar fed by the start-up progress) and the
// exit window while the program closes down (text, wait cursor). Screenshots go to
// TAVIX_SCREENSHOT_DIR.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QtTest/QTest>

#include <optional>

#include <gtest/gtest.h>

#include "panel/qt/exit_window.h"
#include "panel/qt/splash_form.h"
#include "panel_views_support.h"

namespace panel {
namespace {

TEST(SplashFormTest, VersionShowsTheMinorVersionInTwoDigits) {
  const std::tuple<int, int, const char*> cases[] = {
      {1, 5, "V1.05"}, {2, 12, "V2.12"}, {0, 0, "V0.00"}, {3, 100, "V3.100"}};
  for (auto [major, minor, shown] : cases) EXPECT_EQ(versionCaption(major, minor), shown);
}

// The bar follows the start-up progress; a reading that fails leaves it where it was.
TEST(SplashFormTest, TheBarFollowsTheStartUpProgressAndIgnoresFailedReadings) {
  std::optional<int> reading;
  int readings = 0;
  SplashForm splash(1, 5, [&] {
    ++readings;
    return reading;
  });
  EXPECT_EQ(splash.objectName(), "frmSplash");
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(splash.findChild<QLabel*>("lblVersion")->text(), "V1.05");
  auto* bar = splash.findChild<QProgressBar*>("progStartup");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 0);

  const std::pair<std::optional<int>, int> cases[] = {
      {30, 30}, {std::nullopt, 30}, {64, 64}, {150, 100}, {-5, 0}, {std::nullopt, 0}};
  for (auto [given, shown] : cases) {
    reading = given;
    splash.pollProgress();
    EXPECT_EQ(bar->value(), shown) << given.value_or(-1000);
  }

  // Shown, the timer reads the progress by itself while the start-up waits.
  reading = 42;
  readings = 0;
  splash.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
  EXPECT_TRUE(QTest::qWaitFor([&] { return readings > 0; }));
  EXPECT_EQ(splash.progress(), 42);
  test::saveScreenshot(&splash, "splash.png");

  splash.setProgress(100);  // the start-up is over
  EXPECT_EQ(bar->value(), 100);
}

TEST(ExitWindowTest, ShowsItsTextWithTheWaitCursorUntilItCloses) {
  for (bool closeFirst : {true, false}) {
    SCOPED_TRACE(closeFirst ? "closed" : "destroyed while shown");
    QWidget panel;
    panel.setGeometry(0, 0, 800, 600);
    panel.show();
    QPointer<ExitWindow> window = new ExitWindow("Shutting Down Tavix...", &panel);
    EXPECT_EQ(test::cursorShape(), Qt::ArrowCursor);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->objectName(), "frmExiting");
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->findChild<QLabel*>("lblExiting")->text(), "Shutting Down Tavix...");
    EXPECT_EQ(window->size(), QSize(400, 120));
    EXPECT_EQ(window->geometry().center(), panel.geometry().center());
    EXPECT_EQ(test::cursorShape(), Qt::WaitCursor);
    if (closeFirst) {
      test::saveScreenshot(window, "exit_window.png");
      window->close();
      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
      delete window.data();
    } else {
      delete window.data();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

}  // namespace
}  // namespace panel
