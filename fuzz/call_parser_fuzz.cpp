// tavixctl's CALL parser and its conversions: any text as a CALL, split, checked against a
// control with a member of every type (by value, by reference, optional) and a property of
// every type, and each argument converted to every type. A CALL is either refused with a reason
// or prepared with arguments of the member's types; a whole number or Boolean converted and
// printed reads back as itself.
//
//   input   the CALL as typed
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "automation/dispatch.h"
#include "tools/tavixctl/call_parser.h"
#include "tools/tavixctl/text_util.h"

namespace {

using automation::MemberInfo;
using automation::MemberKind;
using automation::ParamInfo;
using automation::Variant;
using automation::VarType;

constexpr VarType kTypes[] = {VarType::Empty, VarType::Bool, VarType::Byte,
                              VarType::I2,    VarType::I4,   VarType::R8,
                              VarType::Str,   VarType::Date, VarType::Any};

[[noreturn]] void fail(const std::string& what, std::string_view call) {
  std::fprintf(stderr, "%s (call '%.*s')\n", what.c_str(), static_cast<int>(call.size()),
               call.data());
  std::abort();
}

// Members "M<type>" (an argument by value, one by reference, one optional), "P<type>" (a
// read-write property), "R<type>" (read-only) and "All" (one argument of each type).
const automation::TypeInfo& typeInfo() {
  static const automation::TypeInfo* info = [] {
    auto* t = new automation::TypeInfo;
    t->className = "FuzzControl";
    automation::DispId id = 1;
    MemberInfo all{id++, "All", MemberKind::Method, VarType::Byte, {}, false, false};
    for (VarType v : kTypes) {
      const std::string n = automation::typeName(v);
      MemberInfo m{id++, "M" + n, MemberKind::Method, v, {}, false, false};
      m.params.push_back(ParamInfo{"a", v, false, false, {}});
      m.params.push_back(ParamInfo{"b", v, true, false, {}});
      m.params.push_back(ParamInfo{"c", v, false, true, automation::Variant::zeroOf(v)});
      t->members.push_back(m);
      t->members.push_back({id++, "P" + n, MemberKind::Property, v, {}, true, true});
      t->members.push_back({id++, "R" + n, MemberKind::Property, v, {}, true, false});
      all.params.push_back(ParamInfo{"p" + n, v, false, false, {}});
    }
    t->members.push_back(all);
    return t;
  }();
  return *info;
}

bool typeFits(const Variant& v, VarType declared) {
  return declared == VarType::Any || declared == VarType::Empty || v.type() == declared ||
         v.isEmpty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)tavixctl::trim(text);
  (void)tavixctl::equalsNoCase(text, "TerminalSetOutput");

  std::string why;
  std::optional<tavixctl::CallText> call = tavixctl::splitCall(text, &why);
  if (!call) {
    if (why.empty()) fail("refused without a reason", text);
  } else {
    if (call->name.empty()) fail("a call without a name", text);
    for (const tavixctl::Token& arg : call->args) {
      for (VarType t : kTypes) {
        std::string problem;
        std::optional<Variant> v = tavixctl::convertArgument(arg, t, &problem);
        if (!v) {
          if (problem.empty()) fail("a conversion refused without a reason", text);
          continue;
        }
        if (!typeFits(*v, t)) fail("a conversion gave another type", text);
        const std::string printed = v->text();
        if (t == VarType::Bool || t == VarType::Byte || t == VarType::I2 || t == VarType::I4) {
          std::optional<Variant> again = tavixctl::convertArgument({printed, false}, t, &problem);
          if (!again || !(*again == *v)) fail("'" + printed + "' does not read back", text);
        }
      }
    }
  }

  why.clear();
  std::optional<tavixctl::PreparedCall> prepared = tavixctl::prepareCall(typeInfo(), text, &why);
  if (!prepared) {
    if (why.empty()) fail("a call refused without a reason", text);
    return 0;
  }
  if (!prepared->member) fail("a prepared call without its member", text);
  const MemberInfo& m = *prepared->member;
  if (prepared->kind == automation::InvokeKind::Method) {
    if (prepared->args.size() > m.params.size()) fail("more arguments than parameters", text);
    for (size_t i = 0; i < prepared->args.size(); ++i)
      if (!typeFits(prepared->args[i], m.params[i].type)) fail("an argument of another type", text);
  } else if (prepared->kind == automation::InvokeKind::PropertyPut) {
    if (prepared->args.size() != 1 || !typeFits(prepared->args[0], m.type))
      fail("a property value of another type", text);
  }
  return 0;
}
