#include "python/src/python_prompts.h"

#include <cstdio>

namespace tavixpy {
namespace {

class SilentProgress final : public platform::ProgressWindow {
 public:
  void setProgress(double) override {}
  void close() override {}
};

// Only a ramp up can be stopped: ramping down the output is already on its way to zero.
class StoppableRamp final : public platform::RampWindow {
 public:
  StoppableRamp(const PythonPrompts& prompts, bool rampUp) : prompts_(prompts), rampUp_(rampUp) {}
  void setProgress(int) override {}
  bool stopPressed() const override {
    if (!stopped_ && rampUp_ && prompts_.stopRequested()) stopped_ = true;
    return stopped_;
  }
  void close() override {}

 private:
  const PythonPrompts& prompts_;
  bool rampUp_;
  mutable bool stopped_ = false;
};

}  // namespace

void PythonPrompts::messageBox(const std::string& title, const std::string& text,
                               platform::MessageIcon) {
  if (shown)
    shown("MessageBox", title, text);
  else
    std::fprintf(stderr, "MessageBox %s: %s\n", title.c_str(), text.c_str());
}

void PythonPrompts::aboutBox(const std::string& title, const std::vector<std::string>& lines,
                             bool) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  if (shown)
    shown("AboutBox", title, text);
  else
    std::fprintf(stderr, "AboutBox %s: %s\n", title.c_str(), text.c_str());
}

std::unique_ptr<platform::ProgressWindow> PythonPrompts::showProgress(const std::string&) {
  return std::make_unique<SilentProgress>();
}

std::unique_ptr<platform::RampWindow> PythonPrompts::showRamp(
    const platform::RampWindowSetup& setup) {
  return std::make_unique<StoppableRamp>(*this, setup.rampUp);
}

}  // namespace tavixpy
