#include "dmm/meter_link.h"

#include <utility>

namespace dmm {

// A disabled control opens nothing and still succeeds; an awaited reading is given up.
DMMErrs MeterLink::CommOpen() {
  state_.readingPending = false;
  if (!state_.enabled) return DMMErr_None;
  if (!state_.supportedType()) return DMMErr_InvalidDMMType;
  return transport_.open();
}

DMMErrs MeterLink::CommClose() {
  transport_.drain(false);
  if (!state_.enabled) return DMMErr_None;
  if (!state_.supportedType()) return DMMErr_InvalidDMMType;
  transport_.close();
  return DMMErr_None;
}

DMMErrs MeterLink::SendDataToDMM(const std::string& command) {
  if (!state_.supportedType()) return DMMErr_InvalidDMMType;
  return transport_.send(command, true);
}

// The caller's text is cleared first and receives only a complete answer.
DMMErrs MeterLink::GetDataFromDMM(std::string& data) {
  data.clear();
  if (!state_.supportedType()) return DMMErr_InvalidDMMType;
  std::string answer;
  DMMErrs result = transport_.read(answer);
  if (result == DMMErr_None) data = std::move(answer);
  return result;
}

DMMErrs MeterLink::ClearReadingsBuffer() {
  return transport_.drain(true);
}

}  // namespace dmm
