#include "driver/boards/resistance_board.h"

#include "driver/boards/board_table.h"
#include "driver/operation_status.h"

namespace driver {

uint8_t ResSetBaseAddress() {
  return BoardRoutineSetBaseAddress(boardRow(BoardId::Res), {});
}
uint8_t ResGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(boardRow(BoardId::Res), info);
}
uint8_t ResCheckStatus() {
  return BoardRoutineCheckStatus(boardRow(BoardId::Res), {});
}
uint8_t ResDisconnect() {
  return kErrOperationUnavailable;
}
uint8_t ResSetActiveRange(uint8_t, uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t ResSetOutput(uint8_t, double, double&, bool) {
  return kErrOperationUnavailable;
}
uint8_t ResGetTemperature(double&) {
  return kErrOperationUnavailable;
}

}  // namespace driver
