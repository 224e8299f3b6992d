// The line grammar of settings files, shared by the editable profile and the read-only index:
//
//   [Name]        a section header; the name runs to the last ']' and is trimmed
//   Key=Value     a key line; key and value trimmed, one pair of enclosing quotes removed
//   ; text        a comment (also '#'); any other line is kept as it is and means nothing
//
// Names compare without regard to case, in ASCII only, so that the result does not depend on
// the process locale. A text ends its lines the way its first line ends: CR LF or LF. Exactly
// one line ending is taken off each line, so carriage returns before it belong to the line.
#pragma once

#include <string_view>

namespace platform::profile_syntax {

bool isBlank(char c);
std::string_view trim(std::string_view s);
char lowerAscii(char c);
bool sameName(std::string_view a, std::string_view b);
// Orders names without regard to case (negative, zero or positive, as strcmp).
int compareNames(std::string_view a, std::string_view b);

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name
  std::string_view value;  // key lines only
};

ParsedLine parseLine(std::string_view raw);

// True when the first line of `text` ends in CR LF (or the text is one line ending in CR).
bool usesCrLf(std::string_view text);
// Takes the next line off the front of `text`, without its line ending ("\r\n" in a CR LF
// text, otherwise "\n").
std::string_view takeLine(std::string_view& text, bool crLf);

}  // namespace platform::profile_syntax
