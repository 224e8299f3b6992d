/*
 * Implements the shared routines over a board's access and its table row. The row decides whether
 * the ident is checked on assignment, whether the reset cause is read away, and whether the
 * version comes from the board. Only SetBaseAddress marks the board present, which GetInfo needs
 * and without which CheckStatus does nothing; CheckStatus marks the board absent again when the
 * ident check fails.
 */
#include "driver/boards/board_routines.h"

#include "driver/boards/board_protocol.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

const char* boolText(bool b) {
  return b ? "True" : "False";
}

}  // namespace

uint8_t BoardRoutineSetBaseAddress(BoardAccess& board, const SafeStateOperation& safeState) {
  const BoardRow& row = board.row();
  BoardPort& port = board.port();
  if (port.traceEnabled(BoardTrace::kCommand)) {
    port.trace(BoardTrace::kCommand, std::string("8x8:") + row.traceName + "-SetBaseAddress",
               "Ident=" + std::to_string(row.ident) + ", Inst=" + std::to_string(row.instance) +
                   ", Base=" + std::to_string(row.base) + ", Chk=" + boolText(row.checkIdent),
               "");
  }
  const uint8_t r = BoardSetBaseAddress(port, row.ident, row.instance, row.base, row.checkIdent);
  if (r != kErrNone) return r;
  // The board is marked present before the safe state runs, so that the Disconnect's present-only
  // commands reach it.
  board.setPresent(true);
  const uint8_t safe = safeState ? safeState() : uint8_t{kErrNone};
  // The cause is read away only after a successful safe state; the read clears the restart
  // indication, so a later CheckStatus does not report this power-up as a reset.
  if (safe == kErrNone && row.clearsResetCause && board.present()) {
    uint8_t discarded = 0;
    board.readResetCause(discarded);
  }
  return safe;
}

uint8_t BoardRoutineGetInfo(const BoardAccess& board, BoardInfo& info) {
  const BoardRow& row = board.row();
  info.tag = row.tag;
  info.present = board.present();
  info.base = row.base;
  if (!info.present) return kErrBoardStopped;
  if (!row.versionFromBoard) {
    // A row whose version does not come from the board reports 1.0.0 with no bus access.
    info.major = 1;
    info.minor = 0;
    info.revision = 0;
    return kErrNone;
  }
  const uint8_t sent = board.send(kCommandIdentity);
  BoardBytes results{};
  // Results are read even when the send failed; a send failure outranks a read failure in the code
  // returned, and results[0] is not used.
  const uint8_t read = board.readResults(4, results);
  if (read == kErrNone) {
    info.major = results[1];
    info.minor = results[2];
    info.revision = results[3];
  }
  return sent != kErrNone ? sent : read;
}

uint8_t BoardRoutineCheckStatus(BoardAccess& board, const StatusFlagsCheck& flags) {
  if (!board.present()) return kErrNone;
  if (!board.checkIdent()) {
    board.setPresent(false);
    return kErrBoardStopped;
  }
  uint8_t status = 0;
  if (uint8_t r = board.readStatus(status); r != kErrNone) return r;
  // The flags are read before the reset check, so the flags check runs even when a reset outranks
  // its code.
  const uint8_t own = flags ? flags(status) : uint8_t{kErrNone};
  if (status & kStatusReset) {
    // A failed cause read, or a cause other than 112, falls back to the board's own code.
    uint8_t cause = 0;
    if (board.readResetCause(cause) == kErrNone && cause == kResetCauseRestarted)
      return kErrBoardReset;
  }
  return own;
}

}  // namespace driver
