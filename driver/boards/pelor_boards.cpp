#include "driver/boards/pelor_boards.h"

#include "driver/boards/board_protocol.h"
#include "driver/boards/board_routines.h"
#include "driver/boards/board_table.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

// These boards have no safe state of their own.
uint8_t setBaseAddress(BoardId id) {
  return BoardRoutineSetBaseAddress(boardRow(id), {});
}

uint8_t checkStatus(BoardId id) {
  const BoardRow& row = boardRow(id);
  if (!driverState().isBoardPresent(id) || !BoardCheckIdent(row.base, kIdentCheckAnswer))
    return kErrNone;
  uint8_t status = 0;
  if (BoardReadStatus(row.base, status) == kErrNone && (status & kStatusReset)) {
    uint8_t discarded = 0;
    BoardReadResetCause(row.base, discarded);
  }
  return kErrNone;
}

}  // namespace

uint8_t PelorFPSetBaseAddress() {
  return setBaseAddress(BoardId::PelorPanel);
}
uint8_t PelorTMSetBaseAddress() {
  return setBaseAddress(BoardId::PelorTime);
}
uint8_t PelorFPCheckStatus() {
  return checkStatus(BoardId::PelorPanel);
}
uint8_t PelorTMCheckStatus() {
  return checkStatus(BoardId::PelorTime);
}

}  // namespace driver
