// Prompts for a host without a screen: each message box or about box becomes one line on the
// output and is closed at once.
//   MessageBox <title>: <text, line breaks shown as " | ">
//   AboutBox <title>: <lines joined by " | ">
//   RampWindow up|down: <label>            when a ramp window opens
//   RampWindow stopped                     when Stop Output was pressed in it
// Progress forms print nothing. A host without a screen has no Stop Output button: its
// interruption (Ctrl+C, or standard output going away) asks the control to stop, which a ramp
// under way takes as the button, so that it goes to zero at once, with or without its window.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompts.h"

namespace tavixctl {

// Replaces every line break (CR LF, CR or LF) with " | ".
std::string oneLine(std::string_view text);

class LinePrompts final : public platform::Prompts {
 public:
  explicit LinePrompts(std::ostream& out) : out_(out) {}

  void messageBox(const std::string& title, const std::string& text,
                  platform::MessageIcon icon) override;
  void aboutBox(const std::string& title, const std::vector<std::string>& lines,
                bool wait) override;
  std::unique_ptr<platform::ProgressWindow> showProgress(const std::string& label) override;
  std::unique_ptr<platform::RampWindow> showRamp(const platform::RampWindowSetup& setup) override;

  // Whether the host asks the control to stop; an open ramp window takes it as Stop Output.
  std::function<bool()> hostStop;
  bool stopRequested() const override { return hostStop && hostStop(); }

 private:
  std::ostream& out_;
};

}  // namespace tavixctl
