// Prompts for a host without a screen: each message box or about box becomes one line on the
// output and is closed at once.
//   MessageBox <title>: <text, line breaks shown as " | ">
//   AboutBox <title>: <lines joined by " | ">
//   RampWindow up|down: <label>            when a ramp window opens
//   RampWindow stopped                     when Stop Output was pressed in it
// Progress forms print nothing. A host without a screen has no Stop Output button: its
// interruption (Ctrl+C) presses it, so that a ramp under way goes to zero at once.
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

  // Asked by an open ramp window whether Stop Output is pressed.
  std::function<bool()> stopRequested;

 private:
  std::ostream& out_;
};

}  // namespace tavixctl
