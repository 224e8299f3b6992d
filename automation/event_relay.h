// The slot through which code that holds no control raises that control's events: it holds the
// notifier the last control to initialise made and listens to. A library keeps one slot per
// thread or one per process. When the slot is destroyed at exit it marks itself gone, and from
// then on asking for, setting or releasing the notifier does nothing, so that a control kept in
// a static variable, made before the slot and so ending after it, ends cleanly.
//
// Use it only from the library's own source files, behind that library's named functions, so
// that one copy of the slot lives in the library that owns the notifier.
#pragma once

#include <memory>
#include <utility>

namespace automation {

enum class RelayScope { PerThread, PerProcess };

template <class Notifier, RelayScope Scope>
class EventRelay {
 public:
  // Null while no control listens, and once the slot has gone.
  static std::shared_ptr<Notifier> notifier() {
    Slot* s = slot();
    return s ? s->notifier : nullptr;
  }

  static void set(std::shared_ptr<Notifier> notifier) {
    if (Slot* s = slot()) s->notifier = std::move(notifier);
  }

  // Lets go of `notifier` only if it is still the slot's one: a control that initialised
  // later has replaced it and keeps its own.
  static void release(const std::shared_ptr<Notifier>& notifier) {
    Slot* s = slot();
    if (s && s->notifier == notifier) s->notifier.reset();
  }

 private:
  struct Slot {
    bool& gone;
    std::shared_ptr<Notifier> notifier;
    ~Slot() { gone = true; }
  };

  // The gone flag is a bool, which has no destructor, so it can still be read after the slot
  // has gone: thread-local objects go before static ones, and static ones in the reverse order
  // of their making.
  static Slot* slot() {
    if constexpr (Scope == RelayScope::PerThread) {
      thread_local bool gone = false;
      if (gone) return nullptr;
      thread_local Slot s{gone};
      return &s;
    } else {
      static bool gone = false;
      if (gone) return nullptr;
      static Slot s{gone};
      return &s;
    }
  }
};

}  // namespace automation
