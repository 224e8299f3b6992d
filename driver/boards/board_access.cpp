#include "driver/boards/board_access.h"

#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/pauses.h"

namespace driver {

bool BoardAccess::present() const { return driverState().isBoardPresent(id_); }

void BoardAccess::trace(const char* what, const std::string& params) const {
  if (traceEnabled(kTraceBoardCommands))
    TraceDebug(kTraceBoardCommands, std::string("8x8:") + row().traceName + "-" + what, params,
               "");
}

uint8_t BoardAccess::sendIfPresent(uint8_t command, uint8_t count,
                                   const BoardBytes& params) const {
  return present() ? BoardSendCommand(row().base, command, count, params) : uint8_t{kErrNone};
}

void BoardAccess::waitReady() const {
  if (present()) BoardWaitReady(row().base);
}

uint8_t BoardAccess::sendAndWait(uint8_t command, uint8_t count, const BoardBytes& params) const {
  if (!present()) return kErrNone;
  uint8_t r = BoardSendCommand(row().base, command, count, params);
  if (r == kErrNone) r = BoardWaitReady(row().base);
  return r;
}

uint8_t BoardAccess::sendWaitAndSettle(uint8_t command, uint8_t count,
                                       const BoardBytes& params) const {
  const uint8_t r = sendAndWait(command, count, params);
  if (r == kErrNone) SleepMs(settleMs_);
  return r;
}

uint8_t BoardAccess::settled(uint8_t result) const {
  if (result == kErrNone) {
    waitReady();
    SleepMs(settleMs_);
  }
  return result;
}

}  // namespace driver
