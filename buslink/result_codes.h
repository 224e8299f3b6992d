// Result codes of the bus control: 0 for success, 1..5 sent by the bus controller itself,
// 11..17 serial error events, 20..23 link and internal failures, 40 a refused parameter.
#pragma once

#include <cstdint>
#include <string>

namespace bexa {

enum ResultCode : uint8_t {
  kOk = 0,
  kBexaFraming = 1,
  kBexaParity = 2,
  kBexaChecksum = 3,
  kBexaRequestTimeout = 4,
  kBexaUnknownCommand = 5,
  kCommsFraming = 11,
  kCommsParity = 12,
  kCommsOverrun = 13,
  kCommsRxOverflow = 14,
  kCommsTxFull = 15,
  kCommsDcb = 16,
  kCommsBreak = 17,
  kInvalidChecksum = 20,
  kReplyTimeout = 21,
  kInvalidReply = 22,
  kInternalError = 23,
  kInvalidParameter = 40,
};

// The text of a code; codes without one give "Unknown error code:<code>".
std::string resultText(int code);

}  // namespace bexa
