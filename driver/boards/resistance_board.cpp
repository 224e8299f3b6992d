#include "driver/boards/resistance_board.h"

#include "driver/operation_status.h"

namespace driver {

uint8_t ResistanceBoard::ResSetBaseAddress() {
  return BoardRoutineSetBaseAddress(board_, {});
}
uint8_t ResistanceBoard::ResGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}
uint8_t ResistanceBoard::ResCheckStatus() {
  return BoardRoutineCheckStatus(board_, {});
}
uint8_t ResistanceBoard::ResDisconnect() {
  return kErrOperationUnavailable;
}
uint8_t ResistanceBoard::ResSetActiveRange(uint8_t, uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t ResistanceBoard::ResSetOutput(uint8_t, double, double&, bool) {
  return kErrOperationUnavailable;
}
uint8_t ResistanceBoard::ResGetTemperature(double&) {
  return kErrOperationUnavailable;
}

}  // namespace driver
