#include "tools/tavixctl/headless_prompts.h"

namespace tavixctl {
namespace {

class SilentProgress final : public platform::ProgressWindow {
 public:
  void setProgress(double) override {}
  void close() override {}
};

class LineRamp final : public platform::RampWindow {
 public:
  LineRamp(std::ostream& out, std::function<bool()> stopRequested, bool rampUp)
      : out_(out), stopRequested_(std::move(stopRequested)), rampUp_(rampUp) {}

  void setProgress(int) override {}
  bool stopPressed() const override {
    if (!stopped_ && rampUp_ && stopRequested_ && stopRequested_()) {
      stopped_ = true;
      out_ << "RampWindow stopped\n";
      out_.flush();
    }
    return stopped_;
  }
  void close() override {}

 private:
  std::ostream& out_;
  std::function<bool()> stopRequested_;
  bool rampUp_;
  mutable bool stopped_ = false;
};

}  // namespace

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

std::unique_ptr<platform::ProgressWindow> LinePrompts::showProgress(const std::string&) {
  return std::make_unique<SilentProgress>();
}

std::unique_ptr<platform::RampWindow> LinePrompts::showRamp(
    const platform::RampWindowSetup& setup) {
  out_ << "RampWindow " << (setup.rampUp ? "up" : "down") << ": " << oneLine(setup.label) << '\n';
  out_.flush();
  return std::make_unique<LineRamp>(out_, hostStop, setup.rampUp);
}

}  // namespace tavixctl
