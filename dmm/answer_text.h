// Text helpers for what goes to the meter and what comes back: numbers in the general decimal
// form whatever the user's locale, the leading-number parse of answers, trimming, upper-casing
// and the meter's quoted strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dmm {

// "10", "0.5", "-3", "1E-05": '.' as the decimal point, no trailing zeros; empty for NaN and
// infinities, which no meter command accepts.
std::string meterNumber(double value);

// The number at the start of `text` (after leading blanks): optional sign, digits, decimal
// point, digits, exponent. Nothing when the text does not start with a number or the number
// does not fit a double.
std::optional<double> leadingNumber(std::string_view text);

// Without leading and trailing blanks (spaces, tabs, carriage returns, line feeds).
std::string trimmed(std::string_view text);
std::string upperCased(std::string_view text);

// A SCPI string: enclosed in double quotes, embedded quotes doubled.
std::string quotedString(std::string_view text);
// The content of a SCPI string answer; text that is not enclosed in double quotes stays as is.
std::string unquotedString(std::string_view text);

// True when `text` holds a line break or another control character, which would end or
// corrupt the command line it is put into.
bool hasControlCharacter(std::string_view text);

}  // namespace dmm
