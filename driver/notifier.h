// How driver code that holds no control raises the control's events. The process has one
// notifier; the control instance that initialised last in user mode made it and listens to it,
// re-raising Error and OnDebug unchanged as its own.
//
//   member                                    DISPID       raises
//   FireError(ErrCode: byte)                  0x60030000   Error(ErrCode), DISPID 1
//   FireOnDebug(SMethod, sParams, sReturn)    0x60030001   OnDebug(SMethod, sParams, sReturn), 2
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/dispatch.h"
#include "automation/notifier.h"

namespace driver {

enum NotifierDispId : automation::DispId {
  kDispFireError = 0x60030000,
  kDispFireOnDebug = 0x60030001,
};
enum EventDispId : automation::DispId {
  kEventError = 1,
  kEventOnDebug = 2,
};

class CNotifier final : public automation::Notifier<CNotifier> {
 public:
  static const automation::DispatchTable<CNotifier>& table();

  void FireError(uint8_t errCode);
  void FireOnDebug(const std::string& sMethod, const std::string& sParams,
                   const std::string& sReturn);
};

// The process's notifier: null while no control listens, and once the process's static objects
// are being destroyed (a host that keeps the control in a static variable ends it after that).
std::shared_ptr<CNotifier> processNotifier();
void setProcessNotifier(std::shared_ptr<CNotifier> notifier);
// Lets go of `notifier` only if it is still the process's one.
void releaseProcessNotifier(const std::shared_ptr<CNotifier>& notifier);

// Raises Error(code) on the control that listens, if any.
void raiseErrorEvent(uint8_t errCode);

}  // namespace driver
