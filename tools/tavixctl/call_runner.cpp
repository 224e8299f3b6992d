#include "tools/tavixctl/call_runner.h"

namespace tavixctl {

using automation::InvokeKind;
using automation::Variant;
using automation::VarType;

std::string formatValue(const Variant& value) {
  switch (value.type()) {
    case VarType::Empty:
      return "(empty)";
    case VarType::Str:
      return "\"" + value.asStr() + "\"";
    default:
      return value.text();
  }
}

automation::Error runCall(automation::Dispatch& control, PreparedCall& call, std::ostream& out) {
  const automation::MemberInfo& m = *call.member;
  std::string label = m.name;
  if (call.kind == InvokeKind::PropertyPut) label += "=" + formatValue(call.args.at(0));

  Variant result;
  automation::Error err = control.invoke(m.id, call.kind, call.args, &result);
  std::string line = label + " -> ";
  if (err) {
    line += "Error " + std::to_string(err.number) + " (" + err.description + ")";
  } else if (call.kind == InvokeKind::PropertyPut) {
    line += "ok";
  } else {
    line += formatValue(result);
    for (size_t i = 0; i < m.params.size() && i < call.args.size(); ++i)
      if (m.params[i].byRef) line += " " + m.params[i].name + "=" + formatValue(call.args[i]);
  }
  out << line << '\n';
  out.flush();
  return err;
}

}  // namespace tavixctl
