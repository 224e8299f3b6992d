// How one board's own operations reach it: its row of the board table, its presence, its
// register traces ("8x8:<Board>-<what>" at level 8), commands that are skipped (and count as
// done) while the board is absent, and the wait for a relay command to finish before its
// contacts are given time to settle. Everything goes out through the board port.
#pragma once

#include <cstdint>
#include <string>

#include "driver/boards/board_port.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/board_table.h"

namespace driver {

class BoardAccess {
 public:
  BoardAccess(BoardPort& port, BoardId id, uint32_t relaySettleMs)
      : port_(port), id_(id), settleMs_(relaySettleMs) {}
  BoardAccess(const BoardAccess&) = delete;
  BoardAccess& operator=(const BoardAccess&) = delete;

  BoardPort& port() const { return port_; }
  const BoardRow& row() const { return boardRow(id_); }
  uint8_t base() const { return row().base; }

  // True once the board's base-address routine succeeded; false again when it stops answering.
  bool present() const { return present_; }
  void setPresent(bool present) { present_ = present; }

  void trace(const char* what, const std::string& params) const;
  // A line of the board's own operations (level 4), such as "VSrc - SetRange".
  void traceOperation(const std::string& method, const std::string& params,
                      const std::string& ret = "") const;

  // Sent whether or not the board is present.
  uint8_t send(uint8_t command, uint8_t count = 0, const BoardBytes& params = {}) const;
  uint8_t readResults(uint8_t count, BoardBytes& results) const;
  bool checkIdent() const;
  uint8_t readStatus(uint8_t& status) const;
  uint8_t readResetCause(uint8_t& cause) const;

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
  // Opening relays to reach a safe state: the board is given its time to finish and the
  // contacts theirs to settle even when the command failed, as some relays may have opened.
  uint8_t sendAndSettleAnyway(uint8_t command) const;

 private:
  BoardPort& port_;
  BoardId id_;
  uint32_t settleMs_;
  bool present_ = false;
};

}  // namespace driver
