// The matrix board ("MAT", base 136): routes the resistance, capacitance / inductance,
// low-current and calibration paths to the main (matrix group 0) and aux (group 1) terminals,
// and makes the frequency and period output of the frequency socket. Routing switches relays,
// so it runs with the switchable supply raised; the frequency output does not.
//
//   operation                  command  parameters / results
//   MatDisconnectAllTerminals  32       -
//   MatDisconnectTerminal      16       matrix group (terminal 3: group 0, then group 1)
//   MatSetFunction             0        matrix group, matrix function (255: no connection)
//   MatStopFrequency           64       -
//   MatSetFrequency            48       EncodeDecFloat(frequency): exponent, mantissa x3
//   MatGetFrequency            49       results: decimals, mantissa x3 (DecodeDecimalCount)
//
//   function      terminal 1  terminal 2  terminal 3
//   7, 10         (0, 3)      (1, 3)      (0, 3)
//   13, 15        (0, 6)      (1, 6)      (0, 6)
//   14, 16        (0, 7)      (1, 8)      (0, 7) (1, 8)
//   17, 18        (0, 4)      (1, 4)      (0, 4) (1, 4)
//   27            (0, 0)      (1, 255)    (0, 0) (1, 2)
//   other         (0, 255)    (1, 255)    (0, 255)
//
// The board has no status flags of its own.
#pragma once

#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

class MatrixBoard {
 public:
  explicit MatrixBoard(BoardPort& port) : board_(port, BoardId::Mat, kRelaySettleMs) {}

  BoardAccess& access() { return board_; }

  uint8_t MatSetBaseAddress();
  uint8_t MatGetInfo(BoardInfo& info) const;
  uint8_t MatCheckStatus();

  uint8_t MatDisconnectAllTerminals();
  // Terminals outside 1..3 are refused with 11 before anything reaches the board.
  uint8_t MatDisconnectTerminal(uint8_t termCode);
  uint8_t MatSetFunction(uint8_t termCode, uint8_t funcCode);
  uint8_t MatStopFrequency();
  uint8_t MatSetFrequency(double hz);
  // `hz` is what the board reports it makes, 0 when nothing was read or the board is absent.
  uint8_t MatGetFrequency(double& hz);
  // Frequency (19, value in Hz) or Period (20, value in s; 10 Hz when not above 0); `actual` is
  // what the board reports back. Other functions give 16 and send nothing.
  uint8_t MatSetFreqOrPeriod(uint8_t funcCode, double value, double& actual);

 private:
  static constexpr uint32_t kRelaySettleMs = 50;

  BoardAccess board_;
};

}  // namespace driver
