// The AC high-frequency board (base 112, ident 72, instance 1): the output of the
// high-frequency AC voltage function on its own terminal.
//
//   command  parameters                     results
//   16       -                              -                       output off (safe state)
//   48       frequency, 4-byte decimal float -
//   49       -                              frequency, 4-byte decimal float
//   112      range code 1..4                -
//
// Operations return driver result codes; a board that is absent is sent nothing and reports 0.
#pragma once

#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

class AcHighFrequencyBoard {
 public:
  explicit AcHighFrequencyBoard(BoardPort& port) : board_(port, BoardId::ACHiFreq, kSettleMs) {}

  BoardAccess& access() { return board_; }

  uint8_t ACHiFreqSetBaseAddress();
  uint8_t ACHiFreqGetInfo(BoardInfo& info) const;
  uint8_t ACHiFreqCheckStatus();
  uint8_t ACHiFreqDisconnect();
  // The driver's range code passed through; outside 1..4 gives 20 and sends nothing.
  uint8_t ACHiFreqSetRange(uint8_t range);
  uint8_t ACHiFreqSetFrequency(double frequency);
  // `frequency` is 0 when nothing could be read.
  uint8_t ACHiFreqGetFrequency(double& frequency);

 private:
  static constexpr uint32_t kSettleMs = 50;

  BoardAccess board_;
};

}  // namespace driver
