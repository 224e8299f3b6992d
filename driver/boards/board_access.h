// How one board's own operations reach it: its row of the board table, its presence, its
// register traces ("8x8:<Board>-<what>" at level 8), commands that are skipped (and count as
// done) while the board is absent, and the wait for a relay command to finish before its
// contacts are given time to settle.
#pragma once

#include <cstdint>
#include <string>

#include "driver/boards/board_protocol.h"
#include "driver/boards/board_table.h"

namespace driver {

class BoardAccess {
 public:
  constexpr BoardAccess(BoardId id, uint32_t relaySettleMs) : id_(id), settleMs_(relaySettleMs) {}

  const BoardRow& row() const { return boardRow(id_); }
  bool present() const;
  void trace(const char* what, const std::string& params) const;
  uint8_t sendIfPresent(uint8_t command, uint8_t count = 0, const BoardBytes& params = {}) const;
  // Waits for a present board to finish; whether the wait ran out is not looked at.
  void waitReady() const;
  // Sends to a present board and waits for it; a wait that runs out is the result.
  uint8_t sendAndWait(uint8_t command, uint8_t count = 0, const BoardBytes& params = {}) const;
  // As sendAndWait, then the contacts settle unless the command or the wait failed.
  uint8_t sendWaitAndSettle(uint8_t command, uint8_t count = 0,
                            const BoardBytes& params = {}) const;
  // After a relay command went through: wait for the board, then let the contacts settle.
  uint8_t settled(uint8_t result) const;

 private:
  BoardId id_;
  uint32_t settleMs_;
};

}  // namespace driver
