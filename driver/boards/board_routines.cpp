#include "driver/boards/board_routines.h"

#include "driver/boards/board_protocol.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

const char* boolText(bool b) {
  return b ? "True" : "False";
}

}  // namespace

uint8_t BoardRoutineSetBaseAddress(const BoardRow& row, const SafeStateOperation& safeState) {
  if (traceEnabled(kTraceBoardCommands)) {
    TraceDebug(kTraceBoardCommands, std::string("8x8:") + row.traceName + "-SetBaseAddress",
               "Ident=" + std::to_string(row.ident) + ", Inst=" + std::to_string(row.instance) +
                   ", Base=" + std::to_string(row.base) + ", Chk=" + boolText(row.checkIdent),
               "");
  }
  const uint8_t r = BoardSetBaseAddress(row.ident, row.instance, row.base, row.checkIdent);
  if (r != kErrNone) return r;
  DriverState& st = driverState();
  st.setBoardPresent(row.id, true);
  const uint8_t safe = safeState ? safeState() : uint8_t{kErrNone};
  if (safe == kErrNone && row.clearsResetCause && st.isBoardPresent(row.id)) {
    uint8_t discarded = 0;
    BoardReadResetCause(row.base, discarded);
  }
  return safe;
}

uint8_t BoardRoutineGetInfo(const BoardRow& row, BoardInfo& info) {
  info.tag = row.tag;
  info.present = driverState().isBoardPresent(row.id);
  info.base = row.base;
  if (!info.present) return kErrBoardStopped;
  if (!row.versionFromBoard) {
    info.major = 1;
    info.minor = 0;
    info.revision = 0;
    return kErrNone;
  }
  const uint8_t sent = BoardSendCommand(row.base, kCommandIdentity);
  BoardBytes results{};
  const uint8_t read = BoardReadResults(row.base, 4, results);
  if (read == kErrNone) {
    info.major = results[1];
    info.minor = results[2];
    info.revision = results[3];
  }
  return sent != kErrNone ? sent : read;
}

uint8_t BoardRoutineCheckStatus(const BoardRow& row, const StatusFlagsCheck& flags) {
  DriverState& st = driverState();
  if (!st.isBoardPresent(row.id)) return kErrNone;
  if (!BoardCheckIdent(row.base, kIdentCheckAnswer)) {
    st.setBoardPresent(row.id, false);
    return kErrBoardStopped;
  }
  uint8_t status = 0;
  if (uint8_t r = BoardReadStatus(row.base, status); r != kErrNone) return r;
  const uint8_t own = flags ? flags(status) : uint8_t{kErrNone};
  if (status & kStatusReset) {
    uint8_t cause = 0;
    if (BoardReadResetCause(row.base, cause) == kErrNone && cause == kResetCauseRestarted)
      return kErrBoardReset;
  }
  return own;
}

}  // namespace driver
