#include "tools/tavixctl/call_session.h"

#include <sstream>

#include "tools/tavixctl/call_parser.h"
#include "tools/tavixctl/call_runner.h"
#include "tools/tavixctl/member_list.h"

namespace tavixctl {
namespace {

// Prepares every call; reports each bad one. True when all are good.
bool prepareAll(const automation::TypeInfo& type, const SessionPlan& plan,
                std::vector<PreparedCall>* setup, std::vector<PreparedCall>* calls,
                std::ostream& err) {
  bool good = true;
  std::string why;
  for (const auto& [option, text] : plan.setup) {
    if (auto call = prepareCall(type, text, &why))
      setup->push_back(std::move(*call));
    else {
      err << "tavixctl: " << option << ": " << why << '\n';
      good = false;
    }
  }
  for (const auto& text : plan.calls) {
    if (auto call = prepareCall(type, text, &why))
      calls->push_back(std::move(*call));
    else {
      err << "tavixctl: call \"" << text << "\": " << why << '\n';
      good = false;
    }
  }
  if (!good) err << "tavixctl: nothing was run\n";
  return good;
}

}  // namespace

int runSession(automation::Control& control, const SessionPlan& plan, platform::EventLoop& loop,
               const std::function<bool()>& stopRequested, Console console) {
  if (plan.list) {
    printMembers(control.typeInfo(), console.out);
    return kExitOk;
  }
  std::vector<PreparedCall> setup, calls;
  if (!prepareAll(control.typeInfo(), plan, &setup, &calls, console.err)) return kExitUsage;

  for (auto& call : setup) {
    if (stopRequested()) return kExitOk;
    std::ostringstream line;
    if (runCall(control, call, line)) {
      console.err << "tavixctl: " << line.str() << "tavixctl: nothing else was run\n";
      return kExitCallFailed;
    }
  }
  int status = kExitOk;
  for (auto& call : calls) {
    if (stopRequested()) break;
    if (runCall(control, call, console.out)) status = kExitCallFailed;
    // Lets events that the call left queued (a service request, say) show after its line.
    loop.pumpOnce();
  }
  return status;
}

}  // namespace tavixctl
