#include "buslink/notifier.h"

namespace bexa {
namespace {

using automation::ParamInfo;
using automation::VarType;

const automation::DispatchTable<CNotifier>& notifierTable() {
  static const auto table =
      automation::DispatchTable<CNotifier>("CNotifier")
          .method(kDispFireOnDebug, "FireOnDebug", &CNotifier::FireOnDebug,
                  {"Level", "SModule", "SMsg"})
          .method(kDispFireOnMSRQ, "FireOnMSRQ", &CNotifier::FireOnMSRQ)
          .event(kEventOnDebug, "OnDebug",
                 {{"Level", VarType::Byte}, {"SModule", VarType::Str}, {"SMsg", VarType::Str}})
          .event(kEventOnMSRQ, "OnMSRQ");
  return table;
}

const automation::DispatchTable<CtlEvents>& ctlEventsTable() {
  static const auto table =
      automation::DispatchTable<CtlEvents>("CtlEvents")
          .method(kDispFireOnDebug, "FireOnDebug", &CtlEvents::FireOnDebug, {"Level", "SMsg"})
          .event(kEventOnDebug, "OnDebug", {{"Level", VarType::Byte}, {"SMsg", VarType::Str}});
  return table;
}

}  // namespace

const automation::TypeInfo& CNotifier::typeInfo() const { return notifierTable().typeInfo(); }

automation::Error CNotifier::invoke(automation::DispId id, automation::InvokeKind kind,
                                    automation::Args& args, automation::Variant* result) {
  return notifierTable().invoke(*this, id, kind, args, result);
}

void CNotifier::FireOnDebug(uint8_t level, const std::string& sModule, const std::string& sMsg) {
  automation::Args args{automation::Variant(level), automation::Variant(sModule),
                        automation::Variant(sMsg)};
  raiseEvent(kEventOnDebug, args);
}

void CNotifier::FireOnMSRQ() {
  automation::Args args;
  raiseEvent(kEventOnMSRQ, args);
}

namespace {

// Set when the thread's slot is destroyed. A bool has no destructor, so it can still be read
// by a control that ends later: thread-local objects go before static ones at exit.
thread_local bool slotGone = false;

struct NotifierSlot {
  std::shared_ptr<CNotifier> notifier;
  ~NotifierSlot() { slotGone = true; }
};

NotifierSlot* threadSlot() {
  if (slotGone) return nullptr;
  thread_local NotifierSlot slot;
  return &slot;
}

}  // namespace

std::shared_ptr<CNotifier> threadNotifier() {
  NotifierSlot* slot = threadSlot();
  return slot ? slot->notifier : nullptr;
}

void setThreadNotifier(std::shared_ptr<CNotifier> notifier) {
  if (NotifierSlot* slot = threadSlot()) slot->notifier = std::move(notifier);
}

void releaseThreadNotifier(const std::shared_ptr<CNotifier>& notifier) {
  NotifierSlot* slot = threadSlot();
  if (slot && slot->notifier == notifier) slot->notifier.reset();
}

const automation::TypeInfo& CtlEvents::typeInfo() const { return ctlEventsTable().typeInfo(); }

automation::Error CtlEvents::invoke(automation::DispId id, automation::InvokeKind kind,
                                    automation::Args& args, automation::Variant* result) {
  return ctlEventsTable().invoke(*this, id, kind, args, result);
}

automation::Variant CtlEvents::FireOnDebug(uint8_t level, const std::string& sMsg) {
  automation::Args args{automation::Variant(level), automation::Variant(sMsg)};
  raiseEvent(kEventOnDebug, args);
  return {};
}

}  // namespace bexa
