// The forms a control shows, for a Python program: a message box or an about box goes to the
// program's handler, or as one line to standard error when it has none; progress forms show
// nothing; the ramp window has no button to press, but the program's stop request (Ctrl+C, an
// exception in one of its callbacks, or a stop callback that answers True) is taken as Stop
// Output, as the host's stop request always is, with or without the window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace tavixpy {

class PythonPrompts final : public platform::Prompts {
 public:
  // kind: "MessageBox" or "AboutBox"; text with its lines joined by '\n'.
  using Shown = std::function<void(const std::string& kind, const std::string& title,
                                   const std::string& text)>;

  void messageBox(const std::string& title, const std::string& text,
                  platform::MessageIcon icon) override;
  void aboutBox(const std::string& title, const std::vector<std::string>& lines,
                bool wait) override;
  std::unique_ptr<platform::ProgressWindow> showProgress(const std::string& label) override;
  std::unique_ptr<platform::RampWindow> showRamp(const platform::RampWindowSetup& setup) override;
  bool stopRequested() const override { return hostStop && hostStop(); }

  Shown shown;
  std::function<bool()> hostStop;
};

}  // namespace tavixpy
