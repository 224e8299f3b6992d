#include "driver/output_control.h"

#include "driver/operation_status.h"

namespace driver {

uint8_t TerminalSetFunction(uint8_t, uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetFunction(uint8_t, uint8_t&) {
  return kErrOperationUnavailable;
}
uint8_t TerminalOff(uint8_t, bool) {
  return kErrOperationUnavailable;
}
uint8_t TerminalsAllOff(bool) {
  return kErrOperationUnavailable;
}
uint8_t TerminalShowState(uint8_t, uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t TerminalSetRange(uint8_t, uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetRange(uint8_t, uint8_t&) {
  return kErrOperationUnavailable;
}
uint8_t TerminalSetOutput(uint8_t, double, bool, bool) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetOutput(uint8_t, double&) {
  return kErrOperationUnavailable;
}
uint8_t TerminalSetACFreq(uint8_t, double) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetACFreq(uint8_t, double&) {
  return kErrOperationUnavailable;
}
uint8_t TerminalSetACWaveform(uint8_t, uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetACWaveform(uint8_t, uint8_t&) {
  return kErrOperationUnavailable;
}
uint8_t TerminalSetDutyCycle(uint8_t, double) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetDutyCycle(uint8_t, double&) {
  return kErrOperationUnavailable;
}
uint8_t TerminalSetAttrib1(uint8_t, double) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetAttrib1(uint8_t, double&) {
  return kErrOperationUnavailable;
}
uint8_t TerminalSetAttrib2(uint8_t, double) {
  return kErrOperationUnavailable;
}
uint8_t TerminalGetAttrib2(uint8_t, double&) {
  return kErrOperationUnavailable;
}

}  // namespace driver
