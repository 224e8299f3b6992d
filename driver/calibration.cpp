#include "driver/calibration.h"

#include "driver/driver_state.h"
#include "driver/operation_status.h"
#include "driver/settings.h"
#include "driver/unit_settings.h"

namespace driver {

uint8_t SetCalPassword(const std::string& sPassword) {
  driverState().settings.password = lowerCaseText(sPassword);
  saveDriverSettings();
  return kErrNone;
}

uint8_t GetCalPassword(std::string& sPassword) {
  sPassword = driverState().settings.password;
  return kErrNone;
}

uint8_t ResetCalPassword() {
  DriverSettings& s = driverState().settings;
  s.password = s.defaultPassword;
  saveDriverSettings();
  return kErrNone;
}

bool UsingCalFactors() {
  const DriverState& st = driverState();
  if (st.unitState == kUnitRunning && st.calMode) return st.useCalFactors;
  return true;
}

uint8_t EnterCalMode(const std::string&) {
  return kErrOperationUnavailable;
}
uint8_t LeaveCalMode() {
  return kErrOperationUnavailable;
}
uint8_t CalSelectFunction(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t CalGetFunction(uint8_t&) {
  return kErrOperationUnavailable;
}
uint8_t CalSelectTerminals(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t CalGetTerminals(uint8_t&) {
  return kErrOperationUnavailable;
}
uint8_t CalSelectRange(uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t CalGetRange(uint8_t&) {
  return kErrOperationUnavailable;
}
uint8_t CalClearFactorsForFunction(const std::string&, bool) {
  return kErrOperationUnavailable;
}
uint8_t CalSetFactor(uint8_t, uint8_t, uint8_t, uint8_t, double) {
  return kErrOperationUnavailable;
}
uint8_t CalGetFactor(uint8_t, uint8_t, uint8_t, uint8_t, double&) {
  return kErrOperationUnavailable;
}
uint8_t UseCalFactors(bool) {
  return kErrOperationUnavailable;
}
uint8_t SetVSrcDAC(uint8_t, uint8_t, int32_t) {
  return kErrOperationUnavailable;
}
uint8_t GetVSrcDAC(uint8_t, uint8_t&, int32_t&) {
  return kErrOperationUnavailable;
}
uint8_t SetAResDAC(int32_t) {
  return kErrOperationUnavailable;
}
uint8_t GetAResDAC(int32_t&) {
  return kErrOperationUnavailable;
}
uint8_t SetVSrcCalFactorSubset(uint8_t, uint8_t) {
  return kErrOperationUnavailable;
}
uint8_t GetVSrcCalFactorSubset(uint8_t, uint8_t&) {
  return kErrOperationUnavailable;
}
uint8_t CalSetRangeCalDate(automation::Date) {
  return kErrOperationUnavailable;
}
uint8_t CalGetRangeCalDate(automation::Date&) {
  return kErrOperationUnavailable;
}

}  // namespace driver
