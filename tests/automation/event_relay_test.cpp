/*
 * Checks the two slot scopes of EventRelay. A notifier set in a PerThread slot is seen only by the
 * thread that set it, while a PerProcess slot is seen from any thread. It also checks that
 * releasing a notifier that was already replaced leaves the newer one in place.
 */
#include "automation/event_relay.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace automation {
namespace {

struct Listener {};

// Each scope gets its own notifier type, so the cases do not share a slot with each other.
template <RelayScope Scope>
struct ScopedListener {};

template <RelayScope Scope>
using Relay = EventRelay<ScopedListener<Scope>, Scope>;

template <RelayScope Scope>
std::shared_ptr<ScopedListener<Scope>> seenFromAnotherThread() {
  std::shared_ptr<ScopedListener<Scope>> seen;
  // The lambda captures seen by reference, and join() ends the thread before seen is returned, so
  // its write is complete and visible here.
  std::thread([&] { seen = Relay<Scope>::notifier(); }).join();
  return seen;
}

TEST(EventRelay, PerThreadSlotIsTheThreadsOwnAndPerProcessSlotIsShared) {
  auto mine = std::make_shared<ScopedListener<RelayScope::PerThread>>();
  Relay<RelayScope::PerThread>::set(mine);
  EXPECT_EQ(Relay<RelayScope::PerThread>::notifier(), mine);
  EXPECT_EQ(seenFromAnotherThread<RelayScope::PerThread>(), nullptr);
  Relay<RelayScope::PerThread>::release(mine);

  auto shared = std::make_shared<ScopedListener<RelayScope::PerProcess>>();
  Relay<RelayScope::PerProcess>::set(shared);
  EXPECT_EQ(seenFromAnotherThread<RelayScope::PerProcess>(), shared);
  Relay<RelayScope::PerProcess>::release(shared);
  EXPECT_EQ(Relay<RelayScope::PerProcess>::notifier(), nullptr);
}

TEST(EventRelay, ReleasingAReplacedNotifierKeepsTheNewOne) {
  using R = EventRelay<Listener, RelayScope::PerProcess>;
  auto first = std::make_shared<Listener>();
  auto second = std::make_shared<Listener>();
  R::set(first);
  R::set(second);
  // first is no longer the current notifier, so this release must not clear second.
  R::release(first);
  EXPECT_EQ(R::notifier(), second);
  R::release(second);
  EXPECT_EQ(R::notifier(), nullptr);
}

}  // namespace
}  // namespace automation
