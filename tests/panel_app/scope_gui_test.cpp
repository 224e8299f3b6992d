// The scope calibration pages: the amplitude keys (volts per graticule times graticules, the keys
// beyond the function's limit hidden) and the bandwidth worked out from a measured rise time.
#include "tests/panel_app/panel_app_fixture.h"

#include <QLabel>
#include <QLineEdit>

namespace panel::test {
namespace {

std::vector<std::string> visibleCaptions(const std::array<KeyButton*, 15>& keys) {
  std::vector<std::string> out;
  for (KeyButton* k : keys)
    if (k->isVisible()) out.push_back(k->caption().toStdString());
  return out;
}

// In demo mode: the simulated unit has no amplitude output.
TEST_F(PanelAppTest, AmplitudeKeysWithinTheFiftyOhmLimit) {
  writeSettings("[Unit]\nDebug=128\nTEST=2\n");
  AppOptions demo;
  demo.windowed = true;
  start(demo, {{"frmFuncs", pressIn("btnScope")}, {"frmScope", pressIn("btnAmplitude50R")}});
  ASSERT_EQ(state().gFunction, 23);
  MainPanelView& v = view();
  for (KeyButton* k : v.btnAmplGrats) EXPECT_TRUE(k->isVisible()) << k->caption().toStdString();
  press(v.btnAmplGrats[4]);  // 8 graticules
  EXPECT_EQ(
      visibleCaptions(v.btnAmplVolts),
      (std::vector<std::string>{"1mV", "2mV", "5mV", "10mV", "20mV", "50mV", "100mV", "200mV"}));
  press(v.btnAmplVolts[2]);  // 5 mV per graticule
  EXPECT_EQ(readout(), "40 mV");
  EXPECT_EQ(v.btnAmplVolts[2]->textColour(), QColor(0xCC, 0, 0));
  EXPECT_EQ(v.btnAmplGrats[4]->textColour(), QColor(0xCC, 0, 0));
}

TEST_F(PanelAppTest, BandwidthFromTheRiseTime) {
  start(simulated(), {{"frmFuncs", pressIn("btnScope")}, {"frmScope", pressIn("btnFastRise")}});
  ASSERT_EQ(state().gFunction, 34);
  QLineEdit* rise = view().txtRiseTimens;
  QTest::keyClicks(rise, "1.0");
  press(view().btnFastRiseCalc);
  EXPECT_EQ(readout(), "370 MHz");

  std::string message;
  ModalScript script({{"", [&](QDialog* box) {
                         message = box->findChild<QLabel*>("qt_msgbox_label")->text().toStdString();
                         box->accept();
                       }}});
  rise->clear();
  QTest::keyClicks(rise, "0.3");
  QTest::keyClick(rise, Qt::Key_Return);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(message, "The Rise time entered is too short.\nBandwidth cannot be calculated.");
  EXPECT_EQ(readout(), " ");
}

}  // namespace
}  // namespace panel::test
