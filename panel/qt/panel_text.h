// Captions reach the views as texts looked up by number in the program's text table; the views
// never hold the table themselves. Texts are UTF-8 and break lines with CR, LF or CR LF.
#pragma once

#include <QString>

#include <functional>
#include <string>

namespace panel {

using TextLookup = std::function<std::string(int number)>;

// The text as Qt shows it: line breaks as LF.
QString displayText(const std::string& text);
// The text of a number, or an empty text when there is no lookup.
QString lookupText(const TextLookup& text, int number);

}  // namespace panel
