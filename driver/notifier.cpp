#include "driver/notifier.h"

#include <utility>

#include "automation/event_param.h"
#include "automation/event_relay.h"

namespace driver {
namespace {

using automation::eventParam;
using automation::VarType;

}  // namespace

const automation::DispatchTable<CNotifier>& CNotifier::table() {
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

void CNotifier::FireError(uint8_t errCode) { fire(kEventError, errCode); }

void CNotifier::FireOnDebug(const std::string& sMethod, const std::string& sParams,
                            const std::string& sReturn) {
  fire(kEventOnDebug, sMethod, sParams, sReturn);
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
