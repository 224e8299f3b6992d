#include "driver/ramp_form.h"

#include "driver/driver_state.h"
#include "driver/host_form.h"

namespace driver {
namespace {

enum RampText {
  kTextRampUpVolts = 500,
  kTextRampDownVolts = 501,
  kTextRampUpCurrent = 502,
  kTextRampDownCurrent = 503,
  kTextStopOutput = 504,
  kTextStoppingOutput = 505,
};

}  // namespace

void RampForm::show(bool rampUp, bool volts) {
  close();
  platform::Prompts* prompts = hostPrompts();
  if (!prompts) return;
  platform::RampWindowSetup setup;
  setup.rampUp = rampUp;
  if (rampUp)
    setup.label = localText(volts ? kTextRampUpVolts : kTextRampUpCurrent);
  else
    setup.label = localText(volts ? kTextRampDownVolts : kTextRampDownCurrent);
  setup.stopCaption = localText(kTextStopOutput);
  setup.stoppingLabel = localText(kTextStoppingOutput);
  window_ = prompts->showRamp(setup);
}

bool RampForm::hostStopRequested() {
  const platform::Prompts* prompts = hostPrompts();
  return prompts && prompts->stopRequested();
}

void RampForm::setProgress(int percent) {
  if (window_) window_->setProgress(percent);
}

void RampForm::close() {
  if (!window_) return;
  window_->close();
  window_.reset();
}

}  // namespace driver
