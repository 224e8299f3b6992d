#include "tools/tavixctl/headless_prompts.h"

namespace tavixctl {

std::string oneLine(std::string_view text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += " | ";
    } else {
      line += c;
    }
  }
  return line;
}

void LinePrompts::messageBox(const std::string& title, const std::string& text,
                             platform::MessageIcon icon) {
  out_ << "MessageBox " << title << ": " << oneLine(text) << '\n';
  out_.flush();
}

void LinePrompts::aboutBox(const std::string& title, const std::vector<std::string>& lines,
                           bool wait) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? " | " : "") + oneLine(lines[i]);
  out_ << "AboutBox " << title << ": " << text << '\n';
  out_.flush();
}

}  // namespace tavixctl
