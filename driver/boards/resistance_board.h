// The resistance board ("RES", base 144): fixed and simulated resistance and conductance.
//
// Only what the unit's start-up, health poll and shutdown need is built so far: finding the
// board, its identity and status, through the routines every board shares. Its range, output,
// temperature and disconnect commands are not built yet and answer that the driver cannot do
// them (1), without touching the bus.
#pragma once

#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

class ResistanceBoard {
 public:
  explicit ResistanceBoard(BoardPort& port) : board_(port, BoardId::Res, 0) {}

  BoardAccess& access() { return board_; }

  uint8_t ResSetBaseAddress();
  uint8_t ResGetInfo(BoardInfo& info) const;
  uint8_t ResCheckStatus();
  uint8_t ResDisconnect();
  uint8_t ResSetActiveRange(uint8_t function, uint8_t range);
  uint8_t ResSetOutput(uint8_t function, double value, double& actual, bool useCal);
  uint8_t ResGetTemperature(double& celsius);

 private:
  BoardAccess board_;
};

}  // namespace driver
