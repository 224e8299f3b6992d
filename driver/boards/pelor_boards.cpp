/*
 * Gives the Pelor front-panel and time-marker boards only base-address assignment and a status
 * check, through two helpers shared by both boards.
 */
#include "driver/boards/pelor_boards.h"

#include "driver/boards/board_protocol.h"
#include "driver/boards/board_routines.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

// These boards have no safe state of their own.
uint8_t setBaseAddress(BoardAccess& board) {
  return BoardRoutineSetBaseAddress(board, {});
}

// Never returns an error. When the reset bit is set, the reset cause is read and discarded, and a
// failed read is ignored. Absent boards and boards without the ident check are passed over.
uint8_t checkStatus(const BoardAccess& board) {
  if (!board.present() || !board.checkIdent()) return kErrNone;
  uint8_t status = 0;
  if (board.readStatus(status) == kErrNone && (status & kStatusReset)) {
    uint8_t discarded = 0;
    board.readResetCause(discarded);
  }
  return kErrNone;
}

}  // namespace

uint8_t PelorBoards::PelorFPSetBaseAddress() {
  return setBaseAddress(panel_);
}
uint8_t PelorBoards::PelorTMSetBaseAddress() {
  return setBaseAddress(time_);
}
uint8_t PelorBoards::PelorFPCheckStatus() {
  return checkStatus(panel_);
}
uint8_t PelorBoards::PelorTMCheckStatus() {
  return checkStatus(time_);
}

}  // namespace driver
