#include "driver/boards/bnc_time_cl_boards.h"

#include "driver/operation_status.h"

namespace driver {

uint8_t TimeMarkerBoard::TimeSetBaseAddress() {
  return BoardRoutineSetBaseAddress(board_, {});
}
uint8_t TimeMarkerBoard::TimeGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}
uint8_t TimeMarkerBoard::TimeStop() {
  return kErrNone;
}
uint8_t TimeMarkerBoard::TimeSetFreqOrPeriod(uint8_t, double, double&) {
  return kErrOperationUnavailable;
}
uint8_t TimeMarkerBoard::TimeSetCount(uint32_t) {
  return kErrOperationUnavailable;
}
uint8_t TimeMarkerBoard::TimeGetCount(uint32_t&) {
  return kErrOperationUnavailable;
}

uint8_t BncBoard::BNCCheckStatus() {
  return kErrNone;
}
uint8_t BncBoard::BNCDisconnect() {
  return kErrNone;
}
uint8_t BncBoard::BNCSetFunction(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t BncBoard::BNCSetRange(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t BncBoard::BNCSetCoupling(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t BncBoard::BNCGetCoupling() const {
  return 0;
}

uint8_t ClBoard::CLSetBaseAddress() {
  return BoardRoutineSetBaseAddress(board_, {});
}
uint8_t ClBoard::CLGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}
uint8_t ClBoard::CLCheckStatus() {
  return BoardRoutineCheckStatus(board_, {});
}
uint8_t ClBoard::CLDisconnect() {
  return kErrOperationUnavailable;
}
uint8_t ClBoard::CLSetOutput(uint8_t, double, double&) {
  return kErrOperationUnavailable;
}

}  // namespace driver
