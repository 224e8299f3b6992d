/*
 * Turns a result code into the text shown for it by a linear search of a fixed table of eighteen
 * pairs. A code absent from the table gets a generic text that names its number.
 */
#include "buslink/result_codes.h"

#include <array>
#include <utility>

namespace bexa {
namespace {

// The array size must equal the number of pairs listed; codes such as 6..10 and 18..19 have no
// entry.
constexpr std::array<std::pair<int, const char*>, 18> kTexts{{
    {0, "Ok"},
    {1, "Bexa-sent error: Framing"},
    {2, "Bexa-sent error: Parity"},
    {3, "Bexa-sent error: Invalid Checksum"},
    {4, "Bexa-sent error: Timeout awaiting request"},
    {5, "Bexa-sent error: Unrecognised Command Code"},
    {11, "Comms Error: Framing"},
    {12, "Comms Error: Parity"},
    {13, "Comms Error: Overrun"},
    {14, "Comms Error: RX buffer overflow"},
    {15, "Comms Error: TX buffer full"},
    {16, "Comms Error: Error retrieving DCB"},
    {17, "Comms Error: Break received"},
    {20, "Comms Error: Invalid Checksum"},
    {21, "Comms Error: Timeout awaiting reply"},
    {22, "Comms Error: Invalid reply received"},
    {23, "Internal System Error"},
    {40, "Error: Invalid Parameter"},
}};

}  // namespace

std::string resultText(int code) {
  for (const auto& [c, text] : kTexts)
    if (c == code) return text;
  // Reached for any code not in the table, e.g. 30 gives "Unknown error code:30".
  return "Unknown error code:" + std::to_string(code);
}

}  // namespace bexa
