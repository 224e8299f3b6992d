#include "driver/host_form.h"

#include <memory>

#include "automation/factory.h"
#include "driver/bexa_dispids.h"
#include "driver/health_poll.h"

namespace driver {
namespace {

std::unique_ptr<HostForm>& loadedForm() {
  static std::unique_ptr<HostForm> form;
  return form;
}

}  // namespace

HostForm::HostForm(automation::Site& site) : site_(site) {
  bus_ = automation::Factory::create(kBusControlProgId, site_, nullptr, &creationError_);
  if (!bus_) return;
  bus_->put(kBexaEnabled, automation::Variant::boolean(true));
  bus_->put(kBexaCommPortSettings, automation::Variant(kDefaultBusSettings));
  bus_->subscribe(
      [this](const automation::EventInfo& event, automation::Args&) { onBusEvent(event); });
}

HostForm::~HostForm() = default;

void HostForm::onBusEvent(const automation::EventInfo& event) {
  if (event.id == kBexaEventOnMSRQ) frmMainOnMSRQ();
}

HostForm* hostForm() {
  return loadedForm().get();
}

platform::Prompts* hostPrompts() {
  HostForm* form = hostForm();
  return form ? &form->site().prompts() : nullptr;
}

HostForm& useHostForm(automation::Site& site) {
  if (!loadedForm()) loadedForm() = std::make_unique<HostForm>(site);
  return *loadedForm();
}

void unloadHostForm() {
  // Moved out first, so that nothing reaches a form that is half gone.
  std::unique_ptr<HostForm> form = std::move(loadedForm());
  form.reset();
}

void frmMainOnMSRQ() {
  RunHealthPoll(false, false);
}

}  // namespace driver
