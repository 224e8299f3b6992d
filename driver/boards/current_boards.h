// The current board ("CURR", base 152) and the high-current board ("HI-I", base 160): the
// amplifiers behind the low-current and the 2 A / 20 A functions. Range and coupling commands
// switch relays, so they run with the switchable supply raised.
//
//   operation        command  parameter 1                              results
//   ISetRange        32       range 1..4 -> 16, 32, 48, 64              -
//   IGetTemperature  64       -                                        1..2 tenths of a degree,
//                                                                      sign-magnitude
//   IDisconnect      96       -                                        -
//   HISetRange       16       functions 8, 11 range 1 -> 16;           -
//                             functions 9, 12 range 1 -> 32
//   HISelectAC       32       0 DC / 1 AC                              -
//   HIDisconnect     96       -                                        -
//   HIGetTemperature 114      -                                        1..2 as IGetTemperature
//
//   status (B+7)  current board            high-current board (only once a range was set)
//   bit 0         -                        output error, 3
//   bit 1         overload (IOverload)     positive supply error, 58
//   bit 2         amplifier error, 55      negative supply error, 57
//   bit 3         -                        over-temperature, 72
//
// The high-current bits are read in the order 0, 2, 1, 3 and a later one outranks an earlier.
#pragma once

#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

inline constexpr uint8_t kHiFunctionDc2A = 8, kHiFunctionDc20A = 9;
inline constexpr uint8_t kHiFunctionAc2A = 11, kHiFunctionAc20A = 12;

class CurrentBoard {
 public:
  // The range relays settle after each range command.
  explicit CurrentBoard(BoardPort& port) : board_(port, BoardId::Curr, 50) {}

  BoardAccess& access() { return board_; }

  uint8_t ISetBaseAddress();
  uint8_t IGetInfo(BoardInfo& info) const;
  uint8_t ICheckStatus(bool& error);
  bool IGetOverload() const { return overload_; }
  uint8_t IDisconnect();
  uint8_t ISetRange(uint8_t range);
  uint8_t IGetTemperature(double& celsius);

 private:
  BoardAccess board_;
  // The overload bit as the last status check read it.
  bool overload_ = false;
};

class HighCurrentBoard {
 public:
  // The AC selector settles after its command; the other commands go on without a pause.
  explicit HighCurrentBoard(BoardPort& port) : board_(port, BoardId::HiCurr, 20) {}

  BoardAccess& access() { return board_; }
  // A range was chosen since the last disconnect: the error bits count.
  bool rangeSet() const { return rangeSet_; }

  uint8_t HISetBaseAddress();
  uint8_t HIGetInfo(BoardInfo& info) const;
  uint8_t HICheckStatus(bool& error);
  bool HIGetOverload() const { return overload_; }
  uint8_t HIDisconnect();
  uint8_t HISetRange(uint8_t function, uint8_t range);
  uint8_t HISelectAC(bool ac);
  uint8_t HIGetTemperature(double& celsius);

 private:
  BoardAccess board_;
  bool rangeSet_ = false;
  // The output error bit as the last status check read it while a range was set.
  bool overload_ = false;
};

}  // namespace driver
