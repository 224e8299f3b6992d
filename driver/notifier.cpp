#include "driver/notifier.h"

namespace driver {
namespace {

using automation::Variant;
using automation::VarType;

automation::ParamInfo eventParam(const char* name, VarType type) {
  automation::ParamInfo p;
  p.name = name;
  p.type = type;
  return p;
}

const automation::DispatchTable<CNotifier>& notifierTable() {
  static const auto table =
      automation::DispatchTable<CNotifier>("CNotifier")
          .method(kDispFireError, "FireError", &CNotifier::FireError, {"ErrCode"})
          .method(kDispFireOnDebug, "FireOnDebug", &CNotifier::FireOnDebug,
                  {"SMethod", "sParams", "sReturn"})
          .event(kEventError, "Error", {eventParam("ErrCode", VarType::Byte)})
          .event(kEventOnDebug, "OnDebug",
                 {eventParam("SMethod", VarType::Str), eventParam("sParams", VarType::Str),
                  eventParam("sReturn", VarType::Str)});
  return table;
}

}  // namespace

const automation::TypeInfo& CNotifier::typeInfo() const {
  return notifierTable().typeInfo();
}

automation::Error CNotifier::invoke(automation::DispId id, automation::InvokeKind kind,
                                    automation::Args& args, automation::Variant* result) {
  return notifierTable().invoke(*this, id, kind, args, result);
}

void CNotifier::FireError(uint8_t errCode) {
  automation::Args args{Variant(errCode)};
  raiseEvent(kEventError, args);
}

void CNotifier::FireOnDebug(const std::string& sMethod, const std::string& sParams,
                            const std::string& sReturn) {
  automation::Args args{Variant(sMethod), Variant(sParams), Variant(sReturn)};
  raiseEvent(kEventOnDebug, args);
}

namespace {

// Set when the slot is destroyed at exit. A bool has no destructor, so it can still be read by
// a control in a static variable that was made before the slot and so ends after it.
bool slotGone = false;

struct NotifierSlot {
  std::shared_ptr<CNotifier> notifier;
  ~NotifierSlot() { slotGone = true; }
};

NotifierSlot* processSlot() {
  if (slotGone) return nullptr;
  static NotifierSlot slot;
  return &slot;
}

}  // namespace

std::shared_ptr<CNotifier> processNotifier() {
  NotifierSlot* slot = processSlot();
  return slot ? slot->notifier : nullptr;
}

void setProcessNotifier(std::shared_ptr<CNotifier> notifier) {
  if (NotifierSlot* slot = processSlot()) slot->notifier = std::move(notifier);
}

void releaseProcessNotifier(const std::shared_ptr<CNotifier>& notifier) {
  NotifierSlot* slot = processSlot();
  if (slot && slot->notifier == notifier) slot->notifier.reset();
}

void RaiseErrorEvent(uint8_t errCode) {
  // A handler may end the control and with it the notifier; hold it for the call.
  if (std::shared_ptr<CNotifier> n = processNotifier()) n->FireError(errCode);
}

}  // namespace driver
