// frmRamping: the window a high-voltage or high-current ramp runs behind, with its Stop Output
// button. Ramping up it warns of the rising output and the button can be pressed; ramping down
// the button is disabled, since the output is already on its way to zero.
#pragma once

#include <memory>

#include "platform/prompts.h"

namespace driver {

class RampForm {
 public:
  // Closes any window still open, then shows a fresh one without waiting.
  void show(bool rampUp, bool volts);
  void setProgress(int percent);
  // m_bStopOutput: the operator pressed Stop Output since the window opened.
  bool stopOutput() const { return window_ && window_->stopPressed(); }
  // The host asks for the output to stop (its Ctrl+C), with or without a window shown.
  static bool hostStopRequested();
  void close();

 private:
  std::unique_ptr<platform::RampWindow> window_;
};

}  // namespace driver
