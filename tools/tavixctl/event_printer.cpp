#include "tools/tavixctl/event_printer.h"

namespace tavixctl {

std::string formatEvent(const automation::EventInfo& event, const automation::Args& args) {
  std::string line = event.name;
  for (const auto& arg : args) line += " " + arg.text();
  return line;
}

void printEvents(automation::Dispatch& control, std::ostream& out) {
  control.subscribe([&out](const automation::EventInfo& event, automation::Args& args) {
    out << formatEvent(event, args) << '\n';
    out.flush();
  });
}

}  // namespace tavixctl
