// The members that work the meter's serial line itself rather than a SCPI sequence: open and
// close the port, a command line out, an answer in, and the input discarded.
#pragma once

#include <string>

#include "dmm/dmm_errors.h"
#include "dmm/dmm_state.h"
#include "dmm/serial_transport.h"

namespace dmm {

class MeterLink {
 public:
  MeterLink(DmmState& state, SerialTransport& transport) : state_(state), transport_(transport) {}

  DMMErrs CommOpen();
  DMMErrs CommClose();
  DMMErrs SendDataToDMM(const std::string& command);
  DMMErrs GetDataFromDMM(std::string& data);
  DMMErrs ClearReadingsBuffer();

 private:
  DmmState& state_;
  SerialTransport& transport_;
};

}  // namespace dmm
