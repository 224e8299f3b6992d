// The driver's debug trace.
//
// A trace line has a level (one bit) and three texts; it goes out when every bit of the level
// is set in the debug mask: as OnDebug(SMethod, sParams, sReturn) through the notifier and,
// unless bit 7 of the mask is set, as a modal message box titled "Debug" with the text
// "F: " SMethod CR "P: " sParams CR "R: " sReturn.
//
//   level  traced                                    SMethod examples
//   1      entry and exit of every exported method   ">Connect", "<Connect"
//   4      board-level operations                    "VSrc - SetRange"
//   8      commands sent to a board                  "8x8:Term-SetBaseAddress"
//   16     every pause                               "Sleep"
//   32     bus-control operations                    "Bexa-BusResetModules"
//   64     temperature reads                         "8x8:VSrc-GetModuleTemp"
//   128    not a level: suppresses the message box
#pragma once

#include <cstdint>
#include <string>

namespace driver {

enum TraceLevel : uint8_t {
  kTraceMethods = 1,
  kTraceBoardOps = 4,
  kTraceBoardCommands = 8,
  kTraceSleep = 16,
  kTraceBusControl = 32,
  kTraceTemperature = 64,
  kTraceNoMessageBox = 128,
};

// Callers test this before building a line, so that a silenced trace costs nothing.
bool traceEnabled(uint8_t level);
void TraceDebug(uint8_t level, const std::string& sMethod, const std::string& sParams,
                const std::string& sReturn);

}  // namespace driver
