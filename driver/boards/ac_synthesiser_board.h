// The AC synthesiser board (base 176, ident 71, instance 0, never asked for its ident check):
// the alternating drive of the AC voltage and current functions and of the high-voltage
// converter.
//
//   command  parameters                          meaning
//   0        0, slave byte                       slave controller: 64 + 1 (bit 0) + 2 (bit 1)
//                                                + 4 (bit 2)
//   2        n % 256, n / 256 % 256, n / 65536   frequency code n = floor(f x 200 + 0.5)
//   4        relay byte                          3 output relays on, + 64 waveform 2
//
// Per function (ACSetFunction):
//   functions               output  waveform 2  slave bits 0 1 2  frequency afterwards
//   3, 22                   on      yes         1 1 1             1000 Hz
//   6                       on      no          1 1 0             200 Hz
//   4, 5, 10, 11, 12        on      no          1 0 0             200 Hz
//   any other (0: off)      off     no          0 0 0             0 Hz
//
// Operations return driver result codes; a board that is absent is sent nothing and reports 0.
#pragma once

#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

// What the driver last asked of the synthesiser.
struct ACSynthState {
  bool outputOn = false;
  bool waveform2 = false;
  bool slaveBit0 = false, slaveBit1 = false, slaveBit2 = false;
  double frequency = 0;  // as the board produces it: the code sent / 200
};

class AcSynthesiserBoard {
 public:
  // The board is never waited for; each command is followed by a pause of its own instead.
  explicit AcSynthesiserBoard(BoardPort& port) : board_(port, BoardId::AC, 0) {}

  BoardAccess& access() { return board_; }
  const ACSynthState& state() const { return state_; }

  uint8_t ACSetBaseAddress();
  uint8_t ACGetInfo(BoardInfo& info) const;
  uint8_t ACDisconnect();
  uint8_t ACSetFunction(uint8_t function);
  uint8_t ACSetFrequency(double frequency);
  double ACGetFrequency() const { return state_.frequency; }
  // 1 or 2; anything else gives 30 and changes nothing.
  uint8_t ACSetWaveform(int16_t waveform);
  int16_t ACGetWaveform() const { return state_.waveform2 ? 2 : 1; }
  uint8_t ACSetRelays();
  uint8_t ACSetSlavePIC();

 private:
  BoardAccess board_;
  ACSynthState state_;
};

}  // namespace driver
