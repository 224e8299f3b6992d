#include "tools/tavixctl/member_list.h"

#include <cstdio>
#include <vector>

#include "tools/tavixctl/call_runner.h"

namespace tavixctl {
namespace {

std::string hexId(automation::DispId id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(id));
  return text;
}

std::string describeParams(const std::vector<automation::ParamInfo>& params) {
  std::string text;
  for (const auto& p : params) {
    if (!text.empty()) text += ", ";
    text += p.name + ": " + automation::typeName(p.type);
    if (p.byRef) text += " in/out";
    if (p.optional) text += " optional = " + formatValue(p.defaultValue);
  }
  return "(" + text + ")";
}

}  // namespace

std::string describeMember(const automation::MemberInfo& m) {
  std::string text = hexId(m.id);
  if (m.kind == automation::MemberKind::Property) {
    text += " property " + m.name + ": " + automation::typeName(m.type);
    text += m.canGet && m.canPut ? " read/write" : m.canGet ? " read-only" : " write-only";
    return text;
  }
  text += " method " + m.name + describeParams(m.params);
  if (m.type != automation::VarType::Empty) text += std::string(" -> ") + typeName(m.type);
  return text;
}

std::string describeEvent(const automation::EventInfo& e) {
  return std::to_string(e.id) + " event " + e.name + describeParams(e.params);
}

void printMembers(const automation::TypeInfo& type, std::ostream& out) {
  out << type.className << " members:\n";
  for (const auto& m : type.members) out << "  " << describeMember(m) << '\n';
  out << type.className << " events:\n";
  for (const auto& e : type.events) out << "  " << describeEvent(e) << '\n';
  out.flush();
}

}  // namespace tavixctl
