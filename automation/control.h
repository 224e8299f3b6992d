// The base of every control: its site, the user-mode flag read from the container, the
// lifecycle the host drives (Initialize, InitProperties or ReadProperties, WriteProperties,
// ambient changes, Terminate), and automation errors a member raises instead of returning.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "automation/dispatch.h"
#include "automation/property_bag.h"
#include "automation/site.h"

namespace automation {

class Control : public Dispatch {
 public:
  explicit Control(Site& site) : site_(site) {}

  Site& site() const { return site_; }
  // The site as the context of a dispatch-table row whose operation takes it first.
  Site& context(std::type_identity<Site>) const { return site_; }
  bool userMode() const { return userMode_; }

  // Lifecycle, driven by the factory and the host.
  virtual void initialize() { refreshUserMode(); }
  virtual void initProperties() {}
  virtual void readProperties(PropertyBag& bag) {}
  virtual void writeProperties(PropertyBag& bag) {}
  virtual void ambientChanged() { refreshUserMode(); }
  virtual void terminate() {}

  // The error of writing a read-only property: 387 while designing, 382 at run time.
  Error readOnlyPropertyError() const {
    return Error::of(userMode_ ? kErrSetNotSupportedAtRuntime : kErrSetNotPermitted);
  }
  Error takeRaisedError() { return std::exchange(raised_, Error{}); }

 protected:
  void refreshUserMode() { userMode_ = site_.ambientUserMode(); }
  void propertyChanged(std::string_view name) { site_.propertyChanged(*this, name); }
  // Makes the member being invoked fail with an automation error.
  void raise(int number) { raised_ = Error::of(number); }

 private:
  Site& site_;
  bool userMode_ = false;
  Error raised_;
};

// A control whose members are the rows of one table, which the derived class hands out as
//   static const MemberTable<Derived>& members();
template <class Derived>
class TabledControl : public Control {
 public:
  using Control::Control;

  const TypeInfo& typeInfo() const final { return Derived::members().typeInfo(); }
  Error invoke(DispId id, InvokeKind kind, Args& args, Variant* result) final {
    return Derived::members().invoke(static_cast<Derived&>(*this), id, kind, args, result);
  }
};

// Ends a control the way a host does: Terminate first, then the object goes.
struct ControlDeleter {
  void operator()(Control* c) const {
    if (!c) return;
    c->terminate();
    delete c;
  }
};
using ControlPtr = std::unique_ptr<Control, ControlDeleter>;

}  // namespace automation
