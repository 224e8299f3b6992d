// Late binding: every control publishes a table of members (DISPID, name, parameters with their
// types, optional parameters with defaults) and events, and is called through invoke() by DISPID
// or by name. Arguments travel in their natural order; by-reference arguments are written back
// by the callee in their declared type. Failures of the call itself (unknown member, wrong
// argument count or type, a refused property write) are automation errors; failures of the work
// are the control's own result codes.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/variant.h"

namespace automation {

using DispId = int32_t;

struct ParamInfo {
  std::string name;
  VarType type = VarType::Any;
  bool byRef = false;
  bool optional = false;
  Variant defaultValue;
};

enum class MemberKind { Method, Property };
enum class InvokeKind { Method, PropertyGet, PropertyPut };

struct MemberInfo {
  DispId id = 0;
  std::string name;
  MemberKind kind = MemberKind::Method;
  VarType type = VarType::Empty;  // return type of a method, value type of a property
  std::vector<ParamInfo> params;
  bool canGet = false;
  bool canPut = false;
};

struct EventInfo {
  DispId id = 0;
  std::string name;
  std::vector<ParamInfo> params;
};

struct TypeInfo {
  std::string className;
  std::vector<MemberInfo> members;
  std::vector<EventInfo> events;

  const MemberInfo* member(DispId id) const;
  // Names are matched without regard to case.
  const MemberInfo* member(std::string_view name) const;
  const EventInfo* event(DispId id) const;
};

using Args = std::vector<Variant>;
using EventSink = std::function<void(const EventInfo& event, Args& args)>;

class Dispatch {
 public:
  virtual ~Dispatch() = default;

  virtual const TypeInfo& typeInfo() const = 0;
  virtual Error invoke(DispId id, InvokeKind kind, Args& args, Variant* result) = 0;

  Error invokeByName(std::string_view name, InvokeKind kind, Args& args, Variant* result);
  // Shorthands for late-bound callers.
  Error call(DispId id, Args& args, Variant* result = nullptr) {
    return invoke(id, InvokeKind::Method, args, result);
  }
  Error get(DispId id, Variant* value);
  Error put(DispId id, Variant value);

  // Events reach every subscriber, in the order they subscribed.
  uint64_t subscribe(EventSink sink);
  void unsubscribe(uint64_t id);

 protected:
  void raiseEvent(DispId id, Args& args);

 private:
  uint64_t nextSink_ = 1;
  std::vector<std::pair<uint64_t, std::shared_ptr<EventSink>>> sinks_;
  // Expires with the object, so that delivery stops when a sink destroys the control.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// ---- Binding C++ members to a dispatch table ----------------------------------------------

template <class T>
struct ArgTraits;

template <>
struct ArgTraits<uint8_t> {
  static constexpr VarType type = VarType::Byte;
  static uint8_t get(const Variant& v) { return v.asByte(); }
  static Variant put(uint8_t x) { return Variant(x); }
};
template <>
struct ArgTraits<int16_t> {
  static constexpr VarType type = VarType::I2;
  static int16_t get(const Variant& v) { return v.asI2(); }
  static Variant put(int16_t x) { return Variant(x); }
};
template <>
struct ArgTraits<int32_t> {
  static constexpr VarType type = VarType::I4;
  static int32_t get(const Variant& v) { return v.asI4(); }
  static Variant put(int32_t x) { return Variant(x); }
};
template <>
struct ArgTraits<double> {
  static constexpr VarType type = VarType::R8;
  static double get(const Variant& v) { return v.asR8(); }
  static Variant put(double x) { return Variant(x); }
};
template <>
struct ArgTraits<bool> {
  static constexpr VarType type = VarType::Bool;
  static bool get(const Variant& v) { return v.asBool(); }
  static Variant put(bool x) { return Variant::boolean(x); }
};
template <>
struct ArgTraits<std::string> {
  static constexpr VarType type = VarType::Str;
  static std::string get(const Variant& v) { return v.asStr(); }
  static Variant put(const std::string& x) { return Variant(x); }
};
template <>
struct ArgTraits<Date> {
  static constexpr VarType type = VarType::Date;
  static Date get(const Variant& v) { return v.asDate(); }
  static Variant put(Date x) { return Variant(x); }
};
template <>
struct ArgTraits<Variant> {
  static constexpr VarType type = VarType::Any;
  static Variant get(const Variant& v) { return v; }
  static Variant put(const Variant& x) { return x; }
};

namespace detail {

template <class A>
using Base = std::remove_cvref_t<A>;
template <class A>
constexpr bool kByRef =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// Converts args[i] to the declared type of parameter i; fills missing optional ones.
Error prepareArgs(const MemberInfo& info, Args& args, Args& converted);

// X is something a row of C's table may name as the first argument of its operation: the
// control itself (or a base of it), or a context the control hands out through
// `X& context(std::type_identity<X>)` (the site, a library's command set).
template <class C, class X>
concept ContextOf = std::is_base_of_v<X, C> || requires(C& obj) {
  { obj.context(std::type_identity<X>{}) } -> std::same_as<X&>;
};

template <class X, class C>
X& contextOf(C& obj) {
  if constexpr (std::is_base_of_v<X, C>)
    return obj;
  else
    return obj.context(std::type_identity<X>{});
}

template <class... A>
struct Params {};

// How a row reaches its operation: R is the published result, Params the published
// parameters (the context, if any, is not published).
template <class C, class Fn>
struct Binding;

template <class C, class R, class... A>
struct Binding<C, R (*)(A...)> {
  using Result = R;
  using Published = Params<A...>;
  template <class... V>
  static R call(C&, R (*fn)(A...), V&... v) {
    return fn(v...);
  }
};

template <class C, class R, class X, class... A>
requires ContextOf<C, X>
struct Binding<C, R (*)(X&, A...)> {
  using Result = R;
  using Published = Params<A...>;
  template <class... V>
  static R call(C& obj, R (*fn)(X&, A...), V&... v) {
    return fn(contextOf<X>(obj), v...);
  }
};

template <class C, class R, class X, class... A>
requires ContextOf<C, X>
struct Binding<C, R (X::*)(A...)> {
  using Result = R;
  using Published = Params<A...>;
  template <class... V>
  static R call(C& obj, R (X::*fn)(A...), V&... v) {
    return (contextOf<X>(obj).*fn)(v...);
  }
};

template <class C, class R, class X, class... A>
requires ContextOf<C, X>
struct Binding<C, R (X::*)(A...) const> {
  using Result = R;
  using Published = Params<A...>;
  template <class... V>
  static R call(C& obj, R (X::*fn)(A...) const, V&... v) {
    return (contextOf<X>(obj).*fn)(v...);
  }
};

// A captureless lambda binds as the function it converts to.
template <class Fn>
auto asBindable(Fn fn) {
  if constexpr (std::is_class_v<Fn>)
    return +fn;
  else
    return fn;
}

template <class C>
Error takeRaised(C& obj) {
  if constexpr (requires { obj.takeRaisedError(); })
    return obj.takeRaisedError();
  else
    return {};
}

}  // namespace detail

// The frame of a table that has none: every row calls its operation and nothing else.
struct NoFrame {
  struct Row {};
  struct Note {};
};

// A parameter as a row names it, with what the table's frame needs to know of it.
template <class Note>
struct Param {
  std::string name;
  Note note{};

  Param(const char* n) : name(n) {}
  Param(std::string n) : name(std::move(n)) {}
  template <class N, class... More>
  Param(std::string n, N first, More... more) : name(std::move(n)), note{first, more...} {}
};

// What a frame is handed for one call: the member, its row and the notes of its parameters.
template <class Frame>
struct FramedCall {
  const MemberInfo& member;
  const typename Frame::Row& row;
  const std::vector<typename Frame::Note>& notes;
};

// One table per control class, built once: rows in the order of the published interface. A row
// binds the operation itself: a member of the control, a free function, or a function or member
// of a context the control hands out (its first argument, not published).
//   static const DispatchTable<BexaControl> table = DispatchTable<BexaControl>("BexaControl")
//       .method(0x60030008, "BusWriteByte", &bexa::BusWriteByte, {"Addr", "Data"})
//       ...;
// A control whose methods all run inside the same frame (a trace, a pre-check, a guard) names
// it as Frame: each row then carries a Frame::Row and each parameter a Frame::Note, and
//   template <class C, class R, class Work>
//   static Error Frame::run(C&, const FramedCall<Frame>&, const Args&, Work&& work, R& result);
// runs the call: `work()` runs the operation on the converted arguments, writes its
// by-reference ones back into them and returns its result. The frame's error, if any, is the
// call's automation error.
// The members of a class of object as its owner calls them, whatever frame their rows carry.
template <class C>
class MemberTable {
 public:
  virtual ~MemberTable() = default;
  virtual const TypeInfo& typeInfo() const = 0;
  virtual Error invoke(C& obj, DispId id, InvokeKind kind, Args& args, Variant* result) const = 0;
};

template <class C, class Frame = NoFrame>
class DispatchTable final : public MemberTable<C> {
 public:
  using Row = typename Frame::Row;
  using Note = typename Frame::Note;
  using Thunk = std::function<Error(C&, const FramedCall<Frame>&, InvokeKind, Args&, Variant*)>;

  explicit DispatchTable(std::string className) { info_.className = std::move(className); }

  template <class Fn>
  DispatchTable& method(DispId id, std::string name, Fn fn, std::vector<Param<Note>> params = {}) {
    return method(id, std::move(name), fn, Row{}, std::move(params));
  }

  template <class Fn>
  DispatchTable& method(DispId id, std::string name, Fn fn, Row row,
                        std::vector<Param<Note>> params = {}) {
    auto bound = detail::asBindable(fn);
    using B = detail::Binding<C, decltype(bound)>;
    addMethod<B>(id, std::move(name), bound, std::move(row), std::move(params),
                 typename B::Published{});
    return *this;
  }

  // Makes the last `defaults.size()` parameters of the member added last optional.
  DispatchTable& defaults(std::vector<Variant> defaults) {
    auto& params = info_.members.back().params;
    size_t first = params.size() - defaults.size();
    for (size_t i = 0; i < defaults.size(); ++i) {
      params[first + i].optional = true;
      params[first + i].defaultValue = std::move(defaults[i]);
    }
    return *this;
  }

  // A property; `put` may return void or Error (a refused write), or be null for read-only.
  template <class T, class P>
  DispatchTable& property(DispId id, std::string name, T (C::*get)() const, P put) {
    using V = detail::Base<T>;
    MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    m.kind = MemberKind::Property;
    m.type = ArgTraits<V>::type;
    m.canGet = true;
    m.canPut = !std::is_same_v<P, std::nullptr_t>;
    add(std::move(m), Row{}, {},
        [get, put](C& obj, const FramedCall<Frame>&, InvokeKind kind, Args& args,
                   Variant* result) -> Error {
          if (kind == InvokeKind::PropertyPut) {
            if constexpr (std::is_same_v<P, std::nullptr_t>) {
              return obj.readOnlyPropertyError();
            } else {
              if (args.size() != 1) return Error::of(kErrWrongArgumentCount);
              Error err;
              auto v = args[0].to(ArgTraits<V>::type, &err);
              if (!v) return err;
              using PR = decltype((obj.*put)(ArgTraits<V>::get(*v)));
              if constexpr (std::is_same_v<PR, Error>) {
                return (obj.*put)(ArgTraits<V>::get(*v));
              } else {
                (obj.*put)(ArgTraits<V>::get(*v));
                return {};
              }
            }
          }
          if (!args.empty()) return Error::of(kErrWrongArgumentCount);
          if (result) *result = ArgTraits<V>::put((obj.*get)());
          return {};
        });
    return *this;
  }

  DispatchTable& event(DispId id, std::string name, std::vector<ParamInfo> params = {}) {
    info_.events.push_back({id, std::move(name), std::move(params)});
    return *this;
  }

  const TypeInfo& typeInfo() const override { return info_; }

  Error invoke(C& obj, DispId id, InvokeKind kind, Args& args, Variant* result) const override {
    auto it = thunks_.find(id);
    if (it == thunks_.end()) return Error::of(kErrMemberNotFound);
    const Entry& entry = it->second;
    const MemberInfo& m = info_.members[entry.index];
    const FramedCall<Frame> call{m, entry.row, entry.notes};
    if (m.kind == MemberKind::Property) return entry.thunk(obj, call, kind, args, result);
    Args converted;
    if (Error e = detail::prepareArgs(m, args, converted)) return e;
    Error e = entry.thunk(obj, call, kind, converted, result);
    // Write by-reference arguments back to the caller's slots.
    for (size_t i = 0; i < m.params.size() && i < args.size(); ++i)
      if (m.params[i].byRef) args[i] = converted[i];
    return e;
  }

 private:
  template <class R>
  static constexpr VarType returnType() {
    if constexpr (std::is_void_v<R>)
      return VarType::Empty;
    else
      return ArgTraits<detail::Base<R>>::type;
  }

  template <class B, class Fn, class... A>
  void addMethod(DispId id, std::string name, Fn fn, Row row, std::vector<Param<Note>> params,
                 detail::Params<A...>) {
    using R = typename B::Result;
    MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    m.kind = MemberKind::Method;
    m.type = returnType<R>();
    std::vector<Note> notes;
    [[maybe_unused]] size_t i = 0;
    (
        [&] {
          ParamInfo p;
          p.name = i < params.size() ? params[i].name : "Param" + std::to_string(i + 1);
          p.type = ArgTraits<detail::Base<A>>::type;
          p.byRef = detail::kByRef<A>;
          m.params.push_back(std::move(p));
          notes.push_back(i < params.size() ? params[i].note : Note{});
          ++i;
        }(),
        ...);
    add(std::move(m), std::move(row), std::move(notes),
        [fn](C& obj, const FramedCall<Frame>& call, InvokeKind kind, Args& args,
             Variant* result) -> Error {
          if (kind != InvokeKind::Method && kind != InvokeKind::PropertyGet)
            return Error::of(kErrWrongArgumentCount);
          return callBound<B, R, A...>(obj, fn, call, args, result,
                                       std::index_sequence_for<A...>{});
        });
  }

  template <class B, class R, class... A, class Fn, size_t... I>
  static Error callBound(C& obj, Fn fn, const FramedCall<Frame>& call, Args& args, Variant* result,
                         std::index_sequence<I...>) {
    std::tuple<detail::Base<A>...> values{ArgTraits<detail::Base<A>>::get(args[I])...};
    auto writeBack = [&] {
      (
          [&] {
            if constexpr (detail::kByRef<A>)
              args[I] = ArgTraits<detail::Base<A>>::put(std::get<I>(values));
          }(),
          ...);
    };
    if constexpr (std::is_void_v<R>) {
      static_assert(std::is_same_v<Frame, NoFrame>, "a framed operation answers a value");
      B::call(obj, fn, std::get<I>(values)...);
      writeBack();
      if (result) *result = Variant();
    } else {
      auto work = [&]() -> R {
        R r = B::call(obj, fn, std::get<I>(values)...);
        writeBack();
        return r;
      };
      R r{};
      Error framed;
      if constexpr (std::is_same_v<Frame, NoFrame>) {
        r = work();
      } else {
        framed = Frame::run(obj, call, std::as_const(args), work, r);
        // Also when the frame caught the operation's failure: what it left stands.
        writeBack();
      }
      if (result) *result = ArgTraits<detail::Base<R>>::put(r);
      if (framed) return framed;
    }
    // An operation may refuse the call itself (an automation error rather than a result code).
    return detail::takeRaised(obj);
  }

  // A table is built as a temporary and copied into its static home, so entries refer to their
  // member by index (never by address); defaults() may still change the member after add().
  void add(MemberInfo m, Row row, std::vector<Note> notes, Thunk thunk) {
    DispId id = m.id;
    info_.members.push_back(std::move(m));
    thunks_[id] =
        Entry{info_.members.size() - 1, std::move(row), std::move(notes), std::move(thunk)};
  }

  struct Entry {
    size_t index;
    Row row;
    std::vector<Note> notes;
    Thunk thunk;
  };

  TypeInfo info_;
  std::map<DispId, Entry> thunks_;
};

}  // namespace automation
