#include "platform/prompts.h"

namespace platform {
namespace {

// Windows refer to their record by index: the record vectors grow while windows are open.
class HeadlessProgress final : public ProgressWindow {
 public:
  HeadlessProgress(std::vector<HeadlessPrompts::WindowRecord>& records, size_t index)
      : records_(records), index_(index) {}
  ~HeadlessProgress() override { close(); }

  void setProgress(double percent) override { records_[index_].progress.push_back(percent); }
  void close() override { records_[index_].closed = true; }

 private:
  std::vector<HeadlessPrompts::WindowRecord>& records_;
  size_t index_;
};

class HeadlessRamp final : public RampWindow {
 public:
  HeadlessRamp(HeadlessPrompts& prompts, size_t index) : prompts_(prompts), index_(index) {}
  ~HeadlessRamp() override { close(); }

  void setProgress(int percent) override {
    HeadlessPrompts::WindowRecord& r = prompts_.rampWindows[index_];
    r.progress.push_back(percent);
    // Only an enabled button can be pressed.
    if (r.ramp.rampUp && !r.stopPressed && prompts_.pressStop && prompts_.pressStop(r)) {
      r.stopPressed = true;
      r.label = r.ramp.stoppingLabel;
    }
  }
  bool stopPressed() const override { return prompts_.rampWindows[index_].stopPressed; }
  void close() override { prompts_.rampWindows[index_].closed = true; }

 private:
  HeadlessPrompts& prompts_;
  size_t index_;
};

}  // namespace

std::unique_ptr<ProgressWindow> HeadlessPrompts::showProgress(const std::string& label) {
  shown.push_back({"progress", "", label});
  progressWindows.push_back({label, {}, {0.0}, false, false});
  return std::make_unique<HeadlessProgress>(progressWindows, progressWindows.size() - 1);
}

std::unique_ptr<RampWindow> HeadlessPrompts::showRamp(const RampWindowSetup& setup) {
  shown.push_back({"ramp", "", setup.label});
  rampWindows.push_back({setup.label, setup, {setup.rampUp ? 0.0 : 100.0}, false, false});
  return std::make_unique<HeadlessRamp>(*this, rampWindows.size() - 1);
}

}  // namespace platform
