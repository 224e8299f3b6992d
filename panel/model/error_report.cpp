#include "panel/model/error_report.h"

#include "platform/locations.h"
#include "platform/log_file.h"

namespace panel {
namespace {

constexpr char kActivityLog[] = "TavixPlusAct.log";

// A field never breaks the one-record-per-line layout.
std::string field(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace

std::string defaultActivityLogPath() {
  return platform::joinPath(platform::configDir(), kActivityLog);
}

ErrorReport::ErrorReport(platform::Prompts& prompts, const PanelTexts& texts, std::string logPath)
    : prompts_(prompts),
      texts_(texts),
      logPath_(std::move(logPath)),
      timestamp_(platform::localTimestamp) {}

std::string ErrorReport::messageText(std::string_view routine, int code,
                                     std::string_view description) const {
  return texts_.gfText(kTextUnexpectedError) + " " + std::string(routine) + ".\r\r" +
         texts_.gfText(kTextCode) + " " + std::to_string(code) + ": " + std::string(description);
}

void ErrorReport::gsReportError(std::string_view module, std::string_view routine,
                                std::string_view text, int code, std::string_view description) {
  if (code != 0)
    prompts_.messageBox(texts_.gfText(kTextTitle), messageText(routine, code, description),
                        platform::MessageIcon::Warning);
  const std::string record = field(timestamp_ ? timestamp_() : std::string()) + '\t' +
                             field(module) + '\t' + field(routine) + '\t' + field(text) + '\t' +
                             std::to_string(code) + '\t' + field(description);
  (void)platform::appendLine(logPath_, record);
}

}  // namespace panel
