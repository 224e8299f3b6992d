// A late-bound call written like an early-bound one. Hosts and clients that drive a control by
// DISPID (the panel driving the driver, the driver driving the bus control, tests driving any
// control) call through here instead of packing and unpacking variants by hand:
//
//   uint8_t func = 0;
//   Answer<uint8_t> a = callAs<uint8_t>(driver, kDispTerminalGetFunction, term, func);
//   if (!a.error && a.value == 0) ... func now holds what the driver wrote back ...
//
// Arguments travel in their natural order. A non-const lvalue argument receives what the callee
// wrote back into its slot (a by-reference parameter); for a by-value parameter that is the value
// it had. Nothing is written back when the call itself failed, so a caller's defaults stand.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "automation/dispatch.h"
#include "automation/variant.h"

namespace automation {

template <class R>
struct Answer {
  R value{};
  // The call's own failure (unknown member, wrong argument count or type, a refused call, an
  // answer that is not an R); `value` holds R's default then.
  Error error;
};

namespace detail {

template <class T>
Variant argumentOf(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return Variant::boolean(value);
  } else if constexpr (std::is_same_v<T, Variant>) {
    return value;
  } else if constexpr (std::is_convertible_v<const T&, std::string> &&
                       !std::is_arithmetic_v<T>) {
    return Variant(std::string(value));
  } else {
    return Variant(value);
  }
}

template <class T>
bool readBack(const Variant& slot, T& target) {
  if constexpr (std::is_same_v<T, Variant>) {
    target = slot;
    return true;
  } else {
    auto v = slot.to(ArgTraits<T>::type);
    if (!v) return false;
    target = ArgTraits<T>::get(*v);
    return true;
  }
}

// A pointer (a C string) is text going in, never a slot to write back into.
template <class A>
constexpr bool kWritesBack = std::is_lvalue_reference_v<A> &&
                             !std::is_const_v<std::remove_reference_t<A>> &&
                             !std::is_pointer_v<std::remove_reference_t<A>>;

template <class... A, size_t... I>
void writeBack(const Args& args, std::index_sequence<I...>, A&&... targets) {
  (
      [&] {
        if constexpr (kWritesBack<A&&>) readBack(args[I], targets);
      }(),
      ...);
}

}  // namespace detail

template <class R = Variant, class... A>
Answer<R> callAs(Dispatch& target, DispId id, A&&... args) {
  Args packed{detail::argumentOf(std::as_const(args))...};
  Variant result;
  Answer<R> answer;
  answer.error = target.call(id, packed, &result);
  if (answer.error) return answer;
  detail::writeBack(packed, std::index_sequence_for<A...>{}, std::forward<A>(args)...);
  if (!detail::readBack(result, answer.value)) {
    answer.value = R{};
    answer.error = Error::of(kErrTypeMismatch);
  }
  return answer;
}

template <class T>
Answer<T> getAs(Dispatch& target, DispId id) {
  Variant value;
  Answer<T> answer;
  answer.error = target.get(id, &value);
  if (!answer.error && !detail::readBack(value, answer.value)) {
    answer.value = T{};
    answer.error = Error::of(kErrTypeMismatch);
  }
  return answer;
}

template <class T>
Error putAs(Dispatch& target, DispId id, const T& value) {
  return target.put(id, detail::argumentOf(value));
}

}  // namespace automation
