// frmComms: the system information, a borderless full-screen form over frmSetup.
//
//   lblSystemInfo                        700 "System Information"
//   lblAppVer, lblAppVersion             701 "Tavix Control App Version:", "V1.05" for 1.5
//   lblControlCommsPort, cboCommsPort    702 "Control Comms Port:", "COM1" .. "COM9" (index =
//                                        port - 1), never enabled for the user
//   btnTest                              703 "Test Comms": msTestComms
//   lblInternalTemps, lblTempVSrc        704 "Internal Temperature:", the V-Source board in
//                                        "0.0°C", again every 5 s while the form is up
//   btnVersion                           707 "Version Information": the driver's AboutBox
//   btnOK                                203 "OK": msSaveSettings, the port to the driver
//
// The form remembers the driver's port and whether the unit was connected when it was
// activated. A link that a passed test made while the panel ran without the unit is dropped
// again when the form closes, with the request to restart the program: the panel stays in demo
// mode until then.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "panel/qt/menu_form.h"
#include "platform/event_loop.h"
#include "platform/prompts.h"

class QComboBox;
class QLabel;

namespace panel {

struct CommsActions {
  // Captions and the report of a failure escaping a key's work.
  MenuActions menu;
  // The program's version: "V1.05".
  QString version;
  // The driver's CommPort into `port`; non-zero when it could not be read.
  std::function<uint8_t(int16_t& port)> commPort;
  // Writes the driver's CommPort (the driver saves its settings).
  std::function<void(int16_t port)> setCommPort;
  // The V-Source board's temperature; 0 when the reading failed. Shown with the user's
  // decimal separator.
  std::function<double()> vSourceTemperature;
  std::string decimalSeparator = ".";
  // The panel's gUnitConnected.
  std::function<bool()> unitConnected;
  std::function<void(bool connected)> setUnitConnected;
  // The driver's Connect (its answer) and Disconnect.
  std::function<uint8_t()> connect;
  std::function<void()> disconnect;
  // A modal message box titled with the program's title.
  std::function<void(const std::string& text, platform::MessageIcon icon)> message;
  // The driver's version box.
  std::function<void()> aboutBox;
  std::function<void(bool on)> busyPointer;
  // Lets the host's messages run for `ms` (0: once).
  std::function<void(uint32_t ms)> wait;
  // The loop the temperature timer runs on; no timer without one.
  platform::EventLoop* loop = nullptr;
};

class CommsForm final : public MenuForm {
 public:
  static constexpr int kPorts = 9;
  static constexpr uint32_t kTempSampleMs = 5000;

  explicit CommsForm(CommsActions actions, QWidget* owner = nullptr);
  ~CommsForm() override;

  // Activates the form (port, temperature, timer), shows it modal and waits; on closing, the
  // timer stops and a link made in demo mode is dropped.
  void showModal();

  void msShowCommPort();
  void msShowInternalTemp();
  void msTestComms();
  void msSaveSettings();

  int selectedPort() const;  // list index + 1
  QComboBox* portList() const { return cboCommsPort_; }
  QLabel* temperatureLabel() const { return lblTempVSrc_; }
  bool sampling() const { return timTempSample_ != 0; }
  // What the last activation found: the driver's port and whether the unit was connected.
  int16_t activatedPort() const { return activatedPort_; }
  bool activatedConnected() const { return activatedConnected_; }

 private:
  // A message's text as the table holds it, line breaks and all.
  std::string rawText(int number) const;
  void stopSampling();
  void formUnload();

  CommsActions comms_;
  QComboBox* cboCommsPort_;
  QLabel* lblTempVSrc_;
  platform::EventLoop::Id timTempSample_ = 0;
  int16_t activatedPort_ = 0;
  bool activatedConnected_ = false;
};

}  // namespace panel
