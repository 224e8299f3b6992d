/*
 * Implements Dispatch's lookup and call paths. Members and events are found by a linear scan of
 * the type info, with names compared by ASCII-only lowering. By-name calls, get and put all funnel
 * into the virtual invoke(). Event sinks are kept in subscription order under increasing ids.
 * prepareArgs converts a caller's arguments into the declared parameter types before a table row
 * runs.
 */
#include "automation/dispatch.h"

#include <algorithm>

namespace automation {

namespace {

// Only A to Z are lowered; every other byte, including non-ASCII, compares unchanged.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// When two rows share a DISPID, the first in table order wins.
const MemberInfo* TypeInfo::member(DispId id) const {
  for (const auto& m : members)
    if (m.id == id) return &m;
  return nullptr;
}

const MemberInfo* TypeInfo::member(std::string_view name) const {
  for (const auto& m : members)
    if (equalsNoCase(m.name, name)) return &m;
  return nullptr;
}

const EventInfo* TypeInfo::event(DispId id) const {
  for (const auto& e : events)
    if (e.id == id) return &e;
  return nullptr;
}

// Names resolve to a DISPID once, so by-name and by-DISPID calls reach the same invoke().
Error Dispatch::invokeByName(std::string_view name, InvokeKind kind, Args& args, Variant* result) {
  const MemberInfo* m = typeInfo().member(name);
  if (!m) return Error::of(kErrMemberNotFound);
  return invoke(m->id, kind, args, result);
}

Error Dispatch::get(DispId id, Variant* value) {
  Args none;
  return invoke(id, InvokeKind::PropertyGet, none, value);
}

Error Dispatch::put(DispId id, Variant value) {
  Args args{std::move(value)};
  return invoke(id, InvokeKind::PropertyPut, args, nullptr);
}

uint64_t Dispatch::subscribe(EventSink sink) {
  // Ids start at 1 and only grow, so an unsubscribed id is never handed out again.
  uint64_t id = nextSink_++;
  sinks_.emplace_back(id, std::make_shared<EventSink>(std::move(sink)));
  return id;
}

void Dispatch::unsubscribe(uint64_t id) {
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

// Sinks may subscribe, unsubscribe or even destroy this object while an event is delivered:
// delivery runs over a copy of the list, skips sinks removed meanwhile, and stops when the
// object is gone.
void Dispatch::raiseEvent(DispId id, Args& args) {
  const EventInfo* info = typeInfo().event(id);
  if (!info) return;
  const auto snapshot = sinks_;
  std::weak_ptr<int> alive = alive_;
  for (const auto& [sinkId, sink] : snapshot) {
    if (alive.expired()) return;
    auto still = std::find_if(sinks_.begin(), sinks_.end(),
                              [sinkId = sinkId](const auto& s) { return s.first == sinkId; });
    if (still == sinks_.end()) continue;
    if (*sink) (*sink)(*info, args);
  }
}

namespace detail {

Error prepareArgs(const MemberInfo& info, Args& args, Args& converted) {
  const auto& params = info.params;
  // Too many arguments fail at once, while fewer are accepted if the remaining parameters are
  // optional. For example, with parameters (A, B=0, C=1), args {5} become {5, 0, 1}.
  if (args.size() > params.size()) return Error::of(kErrWrongArgumentCount);
  converted.clear();
  converted.reserve(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const ParamInfo& p = params[i];
    // An Empty value in an optional slot stands for an omitted argument.
    const bool given = i < args.size() && !(p.optional && args[i].isEmpty());
    if (!given && !p.optional) return Error::of(kErrArgumentNotOptional);
    const Variant& value = given ? args[i] : p.defaultValue;
    Error err;
    auto v = value.to(p.type, &err);
    // A failed conversion returns its error and leaves converted partly filled.
    if (!v) return err;
    converted.push_back(std::move(*v));
  }
  return {};
}

}  // namespace detail

}  // namespace automation
