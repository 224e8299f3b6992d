#include "driver/progress_forms.h"

#include "driver/host_form.h"
#include "driver/pauses.h"

namespace driver {

void ProgressForm::show(const std::string& label) {
  close();
  if (platform::Prompts* prompts = hostPrompts()) window_ = prompts->showProgress(label);
}

void ProgressForm::setProgress(double percent) {
  if (window_) window_->setProgress(percent);
  yieldToHost();
}

void ProgressForm::close() {
  if (!window_) return;
  window_->close();
  window_.reset();
}

}  // namespace driver
