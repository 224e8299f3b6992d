// The routines every board shares, written once and given a board's access:
//
//   <Board>SetBaseAddress   assign the base address; on success mark the board present, put
//                           it in its safe state and read away its power-up reset indication
//   <Board>GetInfo          name tag, presence, base and firmware version (identity command
//                           192: results 2..4 are major, minor, revision)
//   <Board>CheckStatus      for the health poll: 52 when the board no longer answers, 53 when
//                           it reset on its own (outranks the board's own flags), else the
//                           code its status flags give
//
// Board sources add only their differences: the safe-state operation, and how their status
// flags read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "driver/boards/board_access.h"

namespace driver {

// A board's safe state (its Disconnect): a result code.
using SafeStateOperation = std::function<uint8_t()>;
// The code a board's status byte gives (bits 0..4 are the board's own), 0 for none.
using StatusFlagsCheck = std::function<uint8_t(uint8_t status)>;

struct BoardInfo {
  std::string tag;
  bool present = false;
  uint8_t base = 0;
  uint8_t major = 0, minor = 0, revision = 0;
};

// Returns 0, 9 or 17 from the assignment, else the safe state's result. An empty safe state
// counts as 0.
uint8_t BoardRoutineSetBaseAddress(BoardAccess& board, const SafeStateOperation& safeState);
// Returns 0, 9, or 52 when the board is absent (the version is then left as it was).
uint8_t BoardRoutineGetInfo(const BoardAccess& board, BoardInfo& info);
// Returns 0, 9, 52, 53 or the board's own code. An empty flags check reads no flags.
uint8_t BoardRoutineCheckStatus(BoardAccess& board, const StatusFlagsCheck& flags);

}  // namespace driver
