#include "driver/boards/bnc_time_cl_boards.h"

#include "driver/boards/board_table.h"
#include "driver/operation_status.h"

namespace driver {

uint8_t TimeSetBaseAddress() {
  return BoardRoutineSetBaseAddress(boardRow(BoardId::Scope100), {});
}
uint8_t TimeGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(boardRow(BoardId::Scope100), info);
}
uint8_t TimeStop() {
  return kErrNone;
}
uint8_t TimeSetFreqOrPeriod(uint8_t, double, double&) {
  return kErrOperationUnavailable;
}
uint8_t TimeSetCount(uint32_t) {
  return kErrOperationUnavailable;
}
uint8_t TimeGetCount(uint32_t&) {
  return kErrOperationUnavailable;
}

uint8_t BNCCheckStatus() {
  return kErrNone;
}
uint8_t BNCDisconnect() {
  return kErrNone;
}
uint8_t BNCSetFunction(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t BNCSetRange(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t BNCSetCoupling(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t BNCGetCoupling() {
  return 0;
}

uint8_t CLSetBaseAddress() {
  return BoardRoutineSetBaseAddress(boardRow(BoardId::CL), {});
}
uint8_t CLGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(boardRow(BoardId::CL), info);
}
uint8_t CLCheckStatus() {
  return BoardRoutineCheckStatus(boardRow(BoardId::CL), {});
}
uint8_t CLDisconnect() {
  return kErrOperationUnavailable;
}
uint8_t CLSetOutput(uint8_t, double, double&) {
  return kErrOperationUnavailable;
}

}  // namespace driver
