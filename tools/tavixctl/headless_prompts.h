// Prompts for a host without a screen: each message box or about box becomes one line on the
// output and is closed at once.
//   MessageBox <title>: <text, line breaks shown as " | ">
//   AboutBox <title>: <lines joined by " | ">
#pragma once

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

 private:
  std::ostream& out_;
};

}  // namespace tavixctl
