// Forms and message boxes that a control shows through its host. The front panel gives Qt
// forms; headless hosts (tavixctl, tests) record what would have been shown and answer at once.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Critical, Question };

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal message box; returns when it is closed.
  virtual void messageBox(const std::string& title, const std::string& text,
                          MessageIcon icon) = 0;
  // An about box; modal when `wait` is true, otherwise shown and left open.
  virtual void aboutBox(const std::string& title, const std::vector<std::string>& lines,
                        bool wait) = 0;
};

// Records every prompt; nothing waits.
class HeadlessPrompts : public Prompts {
 public:
  struct Shown {
    std::string kind;  // "message" or "about"
    std::string title;
    std::string text;  // lines joined with '\n'
  };

  void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override {
    shown.push_back({"message", title, text});
  }
  void aboutBox(const std::string& title, const std::vector<std::string>& lines,
                bool wait) override {
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    shown.push_back({"about", title, text});
  }

  std::vector<Shown> shown;
};

}  // namespace platform
