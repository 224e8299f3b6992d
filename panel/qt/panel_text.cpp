#include "panel/qt/panel_text.h"

namespace panel {

QString displayText(const std::string& text) {
  QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString lookupText(const TextLookup& text, int number) {
  return text ? displayText(text(number)) : QString();
}

}  // namespace panel
