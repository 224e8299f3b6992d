// The two boards of a Pelor unit, which the driver only identifies and watches: its front-panel
// board (ident 1, base 208) and its time-marker board (ident 132, base 216). Start-up and the
// health poll call these only in a Pelor unit.
//
//   register  use
//   B+5       reset cause, read once after the base address is given and after a reset
//   B+6       ident check, 202
//   B+7       status: bit 6 (0x40) the board reset
#pragma once

#include <cstdint>

#include "driver/boards/board_access.h"

namespace driver {

class PelorBoards {
 public:
  explicit PelorBoards(BoardPort& port)
      : panel_(port, BoardId::PelorPanel, 0), time_(port, BoardId::PelorTime, 0) {}

  BoardAccess& panel() { return panel_; }
  BoardAccess& timeMarker() { return time_; }

  // 0, 9 or 17; on success the board is present and its power-up reset indication read away.
  uint8_t PelorFPSetBaseAddress();
  uint8_t PelorTMSetBaseAddress();
  // Always 0: a reset is only read away, and a board that stops answering stays marked present.
  uint8_t PelorFPCheckStatus();
  uint8_t PelorTMCheckStatus();

 private:
  BoardAccess panel_;
  BoardAccess time_;
};

}  // namespace driver
