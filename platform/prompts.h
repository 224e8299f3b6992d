// Forms and message boxes that a control shows through its host. The front panel gives Qt
// forms; headless hosts (tavixctl, tests) record what would have been shown and answer at once.
//
// Windows that stay open while a control works (start-up and shutdown progress, the ramp window)
// are shown without waiting and live until close() or until their owner lets them go. Their
// clicks arrive while the control pumps the host's messages, so a control reads the ramp window's
// Stop Output button after each pump.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Critical, Question };

// A small progress form: one label above a bar that runs from 0 to 100.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void setProgress(double percent) = 0;
  virtual void close() = 0;
};

// What the ramp window shows when it opens. Ramping up it shows the ramp-up picture, its bar
// starts at 0 and Stop Output can be pressed; ramping down it shows the ramp-down picture, its
// bar starts at 100 and the button is disabled (the output is already on its way to safety).
struct RampWindowSetup {
  bool rampUp = true;
  std::string label;          // what is ramping: high voltage or high current
  std::string stopCaption;    // the button: "Stop Output"
  std::string stoppingLabel;  // the label once the button was pressed: "Stopping Output..."
};

class RampWindow {
 public:
  virtual ~RampWindow() = default;
  virtual void setProgress(int percent) = 0;
  // True once the operator pressed Stop Output.
  virtual bool stopPressed() const = 0;
  virtual void close() = 0;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal message box; returns when it is closed.
  virtual void messageBox(const std::string& title, const std::string& text, MessageIcon icon) = 0;
  // An about box; modal when `wait` is true, otherwise shown and left open.
  virtual void aboutBox(const std::string& title, const std::vector<std::string>& lines,
                        bool wait) = 0;
  // Shown at once, bar at 0, with the wait cursor until it closes.
  virtual std::unique_ptr<ProgressWindow> showProgress(const std::string& label) = 0;
  virtual std::unique_ptr<RampWindow> showRamp(const RampWindowSetup& setup) = 0;

  // True once the host asks the control to stop what it is doing (Ctrl+C of a host without a
  // screen). A ramp up under way then goes to zero as a press of Stop Output sends it, whether
  // or not its window is shown; asked after each pump, like the button.
  virtual bool stopRequested() const { return false; }
};

// Records every prompt; nothing waits.
class HeadlessPrompts : public Prompts {
 public:
  struct Shown {
    std::string kind;  // "message", "about", "progress" or "ramp"
    std::string title;
    std::string text;  // lines joined with '\n'; the label of a window
  };
  // One window that stayed open: every bar position it was given, in order.
  struct WindowRecord {
    std::string label;
    RampWindowSetup ramp;  // ramp windows only
    std::vector<double> progress;
    bool stopPressed = false;
    bool closed = false;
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
  std::unique_ptr<ProgressWindow> showProgress(const std::string& label) override;
  std::unique_ptr<RampWindow> showRamp(const RampWindowSetup& setup) override;

  // Asked after every bar move of a ramp window (the record holds the moves so far): true
  // presses Stop Output, as an operator's click during the next pump would.
  std::function<bool(const WindowRecord&)> pressStop;
  // Answers stopRequested(); none asks for nothing.
  std::function<bool()> hostStop;
  bool stopRequested() const override { return hostStop && hostStop(); }

  std::vector<Shown> shown;
  std::vector<WindowRecord> progressWindows;
  std::vector<WindowRecord> rampWindows;
};

}  // namespace platform
