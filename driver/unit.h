// The calibrator the driver commands: the port through which its boards reach the bus and the
// host, and one object per board family, each keeping its own state. The driver core reaches a
// board through the unit (unit().hv.HVSetRange(...)); board code never reaches the unit.
//
// One unit per process, as there is one driver state per process: every control instance in
// the process drives the same unit. It is made on first use; tests start from a new one.
#pragma once

#include "driver/boards/ac_high_frequency_board.h"
#include "driver/boards/ac_synthesiser_board.h"
#include "driver/boards/bnc_time_cl_boards.h"
#include "driver/boards/board_access.h"
#include "driver/boards/current_boards.h"
#include "driver/boards/high_voltage_board.h"
#include "driver/boards/matrix_board.h"
#include "driver/boards/pelor_boards.h"
#include "driver/boards/resistance_board.h"
#include "driver/boards/terminal_relay_board.h"
#include "driver/boards/voltage_source_board.h"
#include "driver/host_board_port.h"

namespace driver {

class Unit {
 public:
  Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  BoardPort& port() { return port_; }
  // The access of any board of the board table, for what every board shares (presence,
  // identity).
  BoardAccess& board(BoardId id);
  bool isBoardPresent(BoardId id) { return board(id).present(); }

 private:
  // Built before the boards, which keep a reference to it.
  HostBoardPort port_;

 public:
  TerminalRelayBoard term{port_};
  MatrixBoard matrix{port_};
  VoltageSourceBoard vsrc{port_};
  ResistanceBoard res{port_};
  CurrentBoard current{port_};
  HighCurrentBoard highCurrent{port_};
  HighVoltageBoard hv{port_};
  PelorBoards pelor{port_};
  AcSynthesiserBoard acSynth{port_};
  AcHighFrequencyBoard acHiFreq{port_};
  TimeMarkerBoard timeMarker{port_};
  ClBoard cl{port_};
  // The BNC socket's amplitude paths are on the time-marker board.
  BncBoard bnc{port_, timeMarker.access()};
};

// The process's unit.
Unit& unit();
// Replaces the process's unit with a new one: every board absent, nothing chosen.
void resetUnit();

}  // namespace driver
