// The common part of a library's notifier: a small object with no site whose members only raise
// events, which the control listening to it re-raises as its own. Each library keeps its own
// members, events and DISPIDs in the table the derived class gives as `static table()`.
#pragma once

#include "automation/dispatch.h"
#include "automation/variant.h"

namespace automation {

template <class Derived>
class Notifier : public Dispatch {
 public:
  const TypeInfo& typeInfo() const override { return Derived::table().typeInfo(); }
  Error invoke(DispId id, InvokeKind kind, Args& args, Variant* result) override {
    return Derived::table().invoke(static_cast<Derived&>(*this), id, kind, args, result);
  }

  // Raising an event cannot fail, so a notifier's members never raise an automation error.
  Error takeRaisedError() { return {}; }

 protected:
  template <class... V>
  void fire(DispId event, const V&... values) {
    Args args{Variant(values)...};
    raiseEvent(event, args);
  }
};

}  // namespace automation
