// The function menu's Options key on the simulated unit: frmSetup stores the default terminals
// through the driver and the next selection takes them; frmComms shows the version, the port
// and the V-Source temperature, tests the link and opens the driver's version box; both in the
// driver's two languages.
#include "tests/panel_app/panel_app_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

#include "panel/app/system_dialogs.h"
#include "panel/qt/comms_form.h"
#include "panel/qt/setup_form.h"

namespace panel::test {
namespace {

// Presses `key` of `form` once the modal form that is up now has closed and its handler has
// returned (a press that came in meanwhile would meet the form's key guard).
void pressLater(QWidget* form, const char* key) {
  QPointer<QWidget> target(form);
  QTimer::singleShot(50, form, [target, key] {
    if (!target) return;
    auto* k = target->findChild<KeyButton*>(key);
    ASSERT_NE(k, nullptr) << key;
    QTest::mouseClick(k, Qt::LeftButton);
  });
}

QString label(QWidget* form, const char* name) {
  auto* l = form->findChild<QLabel*>(name);
  return l ? l->text() : QString("<none>");
}

bool chosen(QWidget* form, const char* key) {
  auto* k = form->findChild<KeyButton*>(key);
  return k && k->backgroundColour() == QColor::fromRgb(0xFFFFFF00);
}

class SystemDialogs : public PanelAppTest {
 protected:
  uint8_t driverDefaultTerminal(uint8_t function) {
    uint8_t terminal = 0;
    EXPECT_EQ(program->model().driver.FunctionGetDefaultTerminal(function, terminal), 0);
    return terminal;
  }
  int16_t driverPort() {
    int16_t port = -1;
    EXPECT_EQ(program->model().driver.CommPort(port), 0);
    return port;
  }
};

TEST_F(SystemDialogs, AuxCurrentReachesNextSelectionAndCommsTestPasses) {
  std::string about, passed;
  bool setupShowedMainAgain = false;
  start(simulated(),
        {{"frmFuncs", pressIn("btnSetup")},
         {"frmSetup",
          [](QDialog* form) {
            EXPECT_EQ(label(form, "lblOutputTermOpts").toStdString(), englishText(600));
            EXPECT_TRUE(chosen(form, "optTermCurrent(0)"));
            saveScreenshot(form, "panel_setup.png");
            // Not stored: the return from frmComms shows the driver's terminals again.
            QTest::mouseClick(form->findChild<KeyButton*>("optTermCurrent(1)"), Qt::LeftButton);
            QTest::mouseClick(form->findChild<KeyButton*>("btnAdvanced"), Qt::LeftButton);
          }},
         {"frmComms",
          [](QDialog* form) {
            auto* comms = static_cast<CommsForm*>(form);
            EXPECT_EQ(label(form, "lblAppVersion").at(0), QChar('V'));
            EXPECT_EQ(comms->portList()->currentText(), "COM1");
            EXPECT_FALSE(comms->portList()->isEnabled());
            EXPECT_TRUE(
                comms->temperatureLabel()->text().contains(QRegularExpression("^-?\\d+\\.\\d°C$")))
                << comms->temperatureLabel()->text().toStdString();
            EXPECT_TRUE(comms->sampling());
            saveScreenshot(form, "panel_system_information.png");
            QTest::mouseClick(form->findChild<KeyButton*>("btnVersion"), Qt::LeftButton);
            QTest::mouseClick(form->findChild<KeyButton*>("btnTest"), Qt::LeftButton);
            QTest::mouseClick(form->findChild<KeyButton*>("btnOK"), Qt::LeftButton);
          }},
         {"",
          [&](QDialog* box) {
            about = box->findChild<QLabel*>("qt_msgbox_label")->text().toStdString();
            box->accept();
          }},
         {"", [&](QDialog* box) {
            passed = box->findChild<QLabel*>("qt_msgbox_label")->text().toStdString();
            box->accept();
            QWidget* setup = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
              if (w->objectName() == "frmSetup") setup = w;
            ASSERT_NE(setup, nullptr);
            QTimer::singleShot(100, setup, [&setupShowedMainAgain, setup] {
              setupShowedMainAgain = chosen(setup, "optTermCurrent(0)");
              QTest::mouseClick(setup->findChild<KeyButton*>("optTermCurrent(1)"), Qt::LeftButton);
              QTest::mouseClick(setup->findChild<KeyButton*>("btnOK"), Qt::LeftButton);
              pressLater(setup->parentWidget(), "btnDCI");
            });
          }}});
  EXPECT_FALSE(about.empty());
  EXPECT_EQ(passed, englishText(709));
  EXPECT_TRUE(setupShowedMainAgain);
  EXPECT_TRUE(state().gUnitConnected);
  EXPECT_EQ(driverPort(), 1);
  // Both low currents, and nothing else.
  EXPECT_EQ(driverDefaultTerminal(7), 2);
  EXPECT_EQ(driverDefaultTerminal(10), 2);
  EXPECT_EQ(driverDefaultTerminal(13), 1);
  EXPECT_EQ(state().gFunction, 7);
  EXPECT_EQ(state().gTerminal, 2);
}

}  // namespace
}  // namespace panel::test
