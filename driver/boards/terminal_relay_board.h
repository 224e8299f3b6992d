// The terminal relay board ("TERM", base 184): connects the output sockets to the internal
// signal paths, selects the attenuator and drives the lamp beside each socket. Every operation
// but the lamp switches relays, so it runs with the switchable supply raised.
//
//   operation                   command  parameters
//   TermDisconnectAllTerminals  32       -, then TermSetAttenuation(0)
//   TermDisconnectTerminal      16       relay group
//   TermSetTerminal             0        relay group, board function
//   TermSetAttenuation          48       attenuation 0..3
//   TermSetLED                  112      relay group, state 0..2 (group 5 also lights group 3)
//
//   terminal     1  2  3  4  5  6  7  8     9  10
//   relay group  0  1  2  6  5  7  4  none  3  4
//
//   function        1,4  2,5  3,6  7,10  13..18,28  8,11  25  26  9,12  27  other
//   board function  0    1    2    3     4          5     6   7   8     9   0
//
// The board has no status flags of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "driver/boards/board_routines.h"

namespace driver {

// The relay group of a terminal; nothing for terminal 8 and codes outside 1..10.
std::optional<uint8_t> TermRelayGroup(uint8_t termCode);
uint8_t TermBoardFunction(uint8_t funcCode);

class TerminalRelayBoard {
 public:
  explicit TerminalRelayBoard(BoardPort& port) : board_(port, BoardId::Term, kRelaySettleMs) {}

  BoardAccess& access() { return board_; }

  uint8_t TermSetBaseAddress();
  uint8_t TermGetInfo(BoardInfo& info) const;
  uint8_t TermCheckStatus();

  uint8_t TermDisconnectAllTerminals();
  uint8_t TermDisconnectTerminal(uint8_t termCode);
  uint8_t TermSetTerminal(uint8_t termCode, uint8_t funcCode);
  // Settings above 3 are refused with 2 before anything reaches the board.
  uint8_t TermSetAttenuation(uint8_t attenuation);
  uint8_t TermSetLED(uint8_t termCode, uint8_t state);
  // DMM volts and resistance (function 25) on terminal 9 or 5.
  uint8_t TermConnectDMM(uint8_t termCode);
  // DMM current (function 26) on terminal 9.
  uint8_t TermConnectDMMCurrent();

 private:
  static constexpr uint32_t kRelaySettleMs = 50;

  BoardAccess board_;
};

}  // namespace driver
