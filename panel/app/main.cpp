// tavix: the front panel of the Tavix Plus calibrator (app_options.h has its command line).
#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

#include "panel/app/app_options.h"
#include "panel/app/panel_program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());

  const panel::ParsedAppOptions parsed = panel::parseAppOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tavix: %s\n%s", parsed.error.c_str(), panel::appUsageText().c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(panel::appUsageText().c_str(), stdout);
    return 0;
  }
  // Before anything reads the settings file.
  if (parsed.options.settingsFile)
    qputenv("TAVIX_SETTINGS_FILE", QByteArray::fromStdString(*parsed.options.settingsFile));

  panel::PanelProgram program(parsed.options);
  return program.run();
}
