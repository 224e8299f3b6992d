/*
 * Drives the AC high-frequency board through its BoardAccess. Base address, info and status go
 * through the shared board routines, with disconnect as the safe-state step. Disconnect and range
 * changes run with the relay supply switched on and settle before it goes off again. Frequency set
 * and get exchange a 4-byte decimal float, and an absent board is sent nothing.
 */
#include "driver/boards/ac_high_frequency_board.h"

#include <string>

#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/board_table.h"
#include "driver/boards/byte_codecs.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

constexpr uint8_t kCmdDisconnect = 16;
constexpr uint8_t kCmdSetFrequency = 48;
constexpr uint8_t kCmdGetFrequency = 49;
constexpr uint8_t kCmdSetRange = 112;
constexpr uint8_t kLowestRange = 1;
constexpr uint8_t kHighestRange = 4;

}  // namespace

uint8_t AcHighFrequencyBoard::ACHiFreqSetBaseAddress() {
  // Disconnect is handed in so the shared routine can put the board into its safe state.
  return BoardRoutineSetBaseAddress(board_, [this] { return ACHiFreqDisconnect(); });
}

uint8_t AcHighFrequencyBoard::ACHiFreqGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t AcHighFrequencyBoard::ACHiFreqCheckStatus() {
  // The board has no status flags of its own.
  return BoardRoutineCheckStatus(board_, {});
}

uint8_t AcHighFrequencyBoard::ACHiFreqDisconnect() {
  BoardPort& port = board_.port();
  port.setRelaySupply(true);
  // The command trace keeps the board's own name here, not the board table's.
  if (port.traceEnabled(BoardTrace::kCommand))
    port.trace(BoardTrace::kCommand, "8x8:ACHiFreq-Disconnect", "", "");
  // Waits for the board and settles before the relay supply goes off, so the relays switch while
  // powered.
  const uint8_t r = board_.sendWaitAndSettle(kCmdDisconnect);
  port.setRelaySupply(false);
  return r;
}

uint8_t AcHighFrequencyBoard::ACHiFreqSetRange(uint8_t range) {
  board_.traceOperation("AC HI FREQ - SetRange", std::to_string(range));
  // The range is checked before presence, so an absent board still rejects a bad range while a
  // valid one reports 0.
  if (range < kLowestRange || range > kHighestRange) return kErrInvalidRange;
  if (!board_.present()) return kErrNone;
  BoardPort& port = board_.port();
  port.setRelaySupply(true);
  const uint8_t r = board_.sendIfPresent(kCmdSetRange, 1, {range});
  // The pause runs even after a failed send, so the relay supply is never cut while relays may be
  // moving.
  port.sleepMs(kSettleMs);
  port.setRelaySupply(false);
  return r;
}

uint8_t AcHighFrequencyBoard::ACHiFreqSetFrequency(double frequency) {
  return board_.sendIfPresent(kCmdSetFrequency, 4, EncodeDecFloat(frequency));
}

uint8_t AcHighFrequencyBoard::ACHiFreqGetFrequency(double& frequency) {
  // Zeroed first, so every early return (absent board, failed send, failed read) leaves 0.
  frequency = 0;
  if (!board_.present()) return kErrNone;
  uint8_t r = board_.send(kCmdGetFrequency);
  if (r != kErrNone) return r;
  BoardBytes results{};
  r = board_.readResults(4, results);
  if (r == kErrNone) frequency = DecodeDecFloat(results);
  return r;
}

}  // namespace driver
