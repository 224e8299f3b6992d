/*
 * Builds the dispatch tables that map dispatch ids to the fire methods and events of CNotifier and
 * CtlEvents, and keeps each thread's notifier in a per-thread event relay. A CNotifier fire method
 * hands its event id and arguments to fire; CtlEvents answers invocations through its own table
 * and raises its OnDebug with two arguments.
 */
#include "buslink/notifier.h"

#include <utility>

#include "automation/event_relay.h"

namespace bexa {
namespace {

using automation::ParamInfo;
using automation::VarType;

const automation::DispatchTable<CtlEvents>& ctlEventsTable() {
  // Built once, on first use, and shared afterwards; the language initialises a function-local
  // static only once, even across threads.
  static const auto table =
      automation::DispatchTable<CtlEvents>("CtlEvents")
          .method(kDispFireOnDebug, "FireOnDebug", &CtlEvents::FireOnDebug, {"Level", "SMsg"})
          .event(kEventOnDebug, "OnDebug", {{"Level", VarType::Byte}, {"SMsg", VarType::Str}});
  return table;
}

}  // namespace

const automation::DispatchTable<CNotifier>& CNotifier::table() {
  // Unlike the CtlEvents table, FireOnDebug here takes a module name between level and message,
  // and OnMSRQ has no parameters.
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

void CNotifier::FireOnDebug(uint8_t level, const std::string& sModule, const std::string& sMsg) {
  fire(kEventOnDebug, level, sModule, sMsg);
}

void CNotifier::FireOnMSRQ() { fire(kEventOnMSRQ); }

namespace {

using ThreadRelay = automation::EventRelay<CNotifier, automation::RelayScope::PerThread>;

}  // namespace

std::shared_ptr<CNotifier> threadNotifier() {
  return ThreadRelay::notifier();
}

void setThreadNotifier(std::shared_ptr<CNotifier> notifier) {
  ThreadRelay::set(std::move(notifier));
}

void releaseThreadNotifier(const std::shared_ptr<CNotifier>& notifier) {
  ThreadRelay::release(notifier);
}

const automation::TypeInfo& CtlEvents::typeInfo() const { return ctlEventsTable().typeInfo(); }

automation::Error CtlEvents::invoke(automation::DispId id, automation::InvokeKind kind,
                                    automation::Args& args, automation::Variant* result) {
  return ctlEventsTable().invoke(*this, id, kind, args, result);
}

automation::Variant CtlEvents::FireOnDebug(uint8_t level, const std::string& sMsg) {
  // Level and message are packed in the order the OnDebug entry of the table lists them; the call
  // returns an empty variant.
  automation::Args args{automation::Variant(level), automation::Variant(sMsg)};
  raiseEvent(kEventOnDebug, args);
  return {};
}

}  // namespace bexa
