// The high-voltage board ("HI-V", base 192): DC and AC high volts and the high-voltage
// amplitude, with a polarity relay and an output trip. Range, polarity and trip-reset switch
// relays, so they run with the switchable supply raised.
//
//   operation      command  parameter 1
//   HVSetRange     64       function 3: range 1, 2 -> 0, 1; function 6: range 1, 2 -> 2, 3;
//                           function 22: range 1 -> 0; then HVSetPolarity(0)
//   HVSetPolarity  32       0 for a value >= 0, 1 below
//   HVResetTrip    80       -
//   HVDisconnect   96       -
//
//   status (B+7) bit 1 (0x02): output trip, 62 (counts only once a range was set)
#pragma once

#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

inline constexpr uint8_t kHvFunctionDc = 3, kHvFunctionAc = 6, kHvFunctionAmplitude = 22;

class HighVoltageBoard {
 public:
  explicit HighVoltageBoard(BoardPort& port) : board_(port, BoardId::HV, kRelaySettleMs) {}

  BoardAccess& access() { return board_; }
  // A range was chosen since the last disconnect: the trip bit counts.
  bool rangeSet() const { return rangeSet_; }

  uint8_t HVSetBaseAddress();
  uint8_t HVGetInfo(BoardInfo& info) const;
  uint8_t HVCheckStatus(bool& tripped);
  uint8_t HVDisconnect();
  uint8_t HVSetRange(uint8_t function, uint8_t range);
  // A value that is not a number has no sign and is refused with 2.
  uint8_t HVSetPolarity(double value);
  uint8_t HVResetTrip();

 private:
  static constexpr uint32_t kRelaySettleMs = 50;

  BoardAccess board_;
  bool rangeSet_ = false;
};

}  // namespace driver
