// How code that holds no control raises the control's events. Each thread has one notifier;
// the control that initialised last made it and listens to it, re-raising OnDebug and OnMSRQ
// as its own. CtlEvents is a separate client-creatable class with an OnDebug of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/control.h"
#include "automation/dispatch.h"
#include "automation/notifier.h"

namespace bexa {

enum NotifierDispId : automation::DispId {
  kDispFireOnDebug = 0x60030000,
  kDispFireOnMSRQ = 0x60030001,
};
enum EventDispId : automation::DispId {
  kEventOnDebug = 1,
  kEventOnMSRQ = 2,
};

class CNotifier final : public automation::Notifier<CNotifier> {
 public:
  static const automation::DispatchTable<CNotifier>& table();

  void FireOnDebug(uint8_t level, const std::string& sModule, const std::string& sMsg);
  void FireOnMSRQ();
};

// The thread's notifier: null when no control listens, and once the thread's storage has gone
// (a control kept in a static variable ends after that, when the process exits).
std::shared_ptr<CNotifier> threadNotifier();
void setThreadNotifier(std::shared_ptr<CNotifier> notifier);
// Lets go of `notifier` only if it is still the thread's one.
void releaseThreadNotifier(const std::shared_ptr<CNotifier>& notifier);

class CtlEvents final : public automation::Control {
 public:
  using Control::Control;
  const automation::TypeInfo& typeInfo() const override;
  automation::Error invoke(automation::DispId id, automation::InvokeKind kind,
                           automation::Args& args, automation::Variant* result) override;

  automation::Variant FireOnDebug(uint8_t level, const std::string& sMsg);
};

}  // namespace bexa
