// The bus control's trace: a line of a level (1 failures, 2 method entries and values, 3 link
// events, 4 raw traffic) goes out as OnDebug(Level, SModule, SMsg) when the thread's trace
// level lets it through. SModule names the module the line is about, "(Internal)" for none.
#pragma once

#include <cstdint>
#include <string>

namespace bexa {

enum TraceLevel : uint8_t {
  kTraceFailures = 1,
  kTraceMethods = 2,
  kTraceLink = 3,
  kTraceTraffic = 4,
};

// Callers test this before building a line, so that a silenced trace costs nothing.
bool traceEnabled(uint8_t level);
void DebugTrace(uint8_t level, uint8_t modNum, const std::string& msg);
// "<Method - Error 21 (Comms Error: Timeout awaiting reply)" at level 1.
void traceError(const char* method, uint8_t code);

// The name a trace line carries for a module number.
std::string traceModuleName(uint8_t modNum);

}  // namespace bexa
