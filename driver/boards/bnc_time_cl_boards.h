// The BNC amplitude board (never on the bus: its functions run through the voltage source and
// the high-voltage board), the time-marker board ("SCOPE100", base 216) and the
// capacitance/inductance board ("C&L", base 128).
//
// Only what the unit's start-up, health poll and shutdown need is built so far: finding the
// time-marker and C/L boards, their identity and status, through the routines every board
// shares; the BNC board, never present, reports nothing and needs no disconnect. Their output
// commands are not built yet and answer that the driver cannot do them (1), without touching
// the bus. Stopping the time-marker output always succeeds, as the board's stop does.
#pragma once

#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

class TimeMarkerBoard {
 public:
  explicit TimeMarkerBoard(BoardPort& port) : board_(port, BoardId::Scope100, 0) {}

  BoardAccess& access() { return board_; }

  uint8_t TimeSetBaseAddress();
  uint8_t TimeGetInfo(BoardInfo& info) const;
  uint8_t TimeStop();
  uint8_t TimeSetFreqOrPeriod(uint8_t function, double value, double& actual);
  uint8_t TimeSetCount(uint32_t count);
  uint8_t TimeGetCount(uint32_t& count);

 private:
  BoardAccess board_;
};

class BncBoard {
 public:
  explicit BncBoard(BoardPort& port) : board_(port, BoardId::BNC, 0) {}

  BoardAccess& access() { return board_; }

  uint8_t BNCCheckStatus();
  uint8_t BNCDisconnect();
  uint8_t BNCSetFunction(uint8_t function);
  uint8_t BNCSetRange(uint8_t range);
  uint8_t BNCSetCoupling(uint8_t coupling);
  uint8_t BNCGetCoupling() const;

 private:
  BoardAccess board_;
};

class ClBoard {
 public:
  explicit ClBoard(BoardPort& port) : board_(port, BoardId::CL, 0) {}

  BoardAccess& access() { return board_; }

  uint8_t CLSetBaseAddress();
  uint8_t CLGetInfo(BoardInfo& info) const;
  uint8_t CLCheckStatus();
  uint8_t CLDisconnect();
  uint8_t CLSetOutput(uint8_t function, double value, double& actual);

 private:
  BoardAccess board_;
};

}  // namespace driver
