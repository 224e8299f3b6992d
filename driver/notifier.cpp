#include "driver/notifier.h"

#include <utility>

#include "automation/event_relay.h"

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

using ProcessRelay = automation::EventRelay<CNotifier, automation::RelayScope::PerProcess>;

}  // namespace

std::shared_ptr<CNotifier> processNotifier() {
  return ProcessRelay::notifier();
}

void setProcessNotifier(std::shared_ptr<CNotifier> notifier) {
  ProcessRelay::set(std::move(notifier));
}

void releaseProcessNotifier(const std::shared_ptr<CNotifier>& notifier) {
  ProcessRelay::release(notifier);
}

void raiseErrorEvent(uint8_t errCode) {
  // A handler may end the control and with it the notifier; hold it for the call.
  if (std::shared_ptr<CNotifier> n = processNotifier()) n->FireError(errCode);
}

}  // namespace driver
