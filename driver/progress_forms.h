// frmStartup and frmShutdown: the small progress forms of the unit's start-up and shutdown,
// shown through the host's prompts. Every move of the bar lets the host's messages run once,
// so that the host's timers (a splash screen reading StartupProgressPct) keep running.
#pragma once

#include <memory>
#include <string>

#include "platform/prompts.h"

namespace driver {

class ProgressForm {
 public:
  // Shows the form with its bar at 0; nothing happens without a host to show it.
  void show(const std::string& label);
  // Moves the bar when the form is visible; lets the host's messages run once either way.
  void setProgress(double percent);
  void close();
  bool visible() const { return window_ != nullptr; }

 private:
  std::unique_ptr<platform::ProgressWindow> window_;
};

}  // namespace driver
