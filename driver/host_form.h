// frmMain, the driver's hidden host form: it carries the one bus control of the process,
// created through its ProgID (enabled, settings "115200,n,8,1" until the settings file says
// otherwise) and called late-bound by DISPID, and it turns the bus control's service-request
// event into a health poll. It also lends the driver its host's site: the message pump, the
// clock and the prompts.
//
// The form is created on first use, with the site of the instance that first needs it, and
// lives while any control instance of the process runs in user mode; when the last one ends,
// the form closes the link and lets the bus control go. A host keeps one site for all the
// driver instances it holds at a time.
#pragma once

#include <string>

#include "automation/control.h"
#include "automation/site.h"

namespace driver {

inline constexpr const char* kBusControlProgId = "Bexa.BexaControl";
inline constexpr const char* kDefaultBusSettings = "115200,n,8,1";

class HostForm {
 public:
  explicit HostForm(automation::Site& site);
  ~HostForm();
  HostForm(const HostForm&) = delete;
  HostForm& operator=(const HostForm&) = delete;

  automation::Site& site() const { return site_; }
  // Null when the bus control could not be created; creationError() then says why.
  automation::Dispatch* busControl() const { return bus_.get(); }
  const automation::Error& creationError() const { return creationError_; }

 private:
  void onBusEvent(const automation::EventInfo& event);

  automation::Site& site_;
  automation::ControlPtr bus_;
  automation::Error creationError_;
};

// The loaded form, or null before first use.
HostForm* hostForm();
// The host's prompts, or null while no form is loaded (nothing can be shown then).
platform::Prompts* hostPrompts();
// The form, created with `site` when it is not loaded yet.
HostForm& useHostForm(automation::Site& site);
void unloadHostForm();

// The bus control's OnMSRQ: a module asks for attention.
void frmMainOnMSRQ();

}  // namespace driver
