#include "driver/boards/ac_high_frequency_board.h"

#include <string>

#include "driver/boards/bexa_channel.h"
#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/board_table.h"
#include "driver/boards/byte_codecs.h"
#include "driver/debug_trace.h"
#include "driver/error_codes.h"
#include "driver/pauses.h"

namespace driver {
namespace {

constexpr uint8_t kCmdDisconnect = 16;
constexpr uint8_t kCmdSetFrequency = 48;
constexpr uint8_t kCmdGetFrequency = 49;
constexpr uint8_t kCmdSetRange = 112;
constexpr uint8_t kLowestRange = 1;
constexpr uint8_t kHighestRange = 4;
constexpr uint32_t kSettleMs = 50;

const BoardAccess kBoard(BoardId::ACHiFreq, kSettleMs);

}  // namespace

uint8_t ACHiFreqSetBaseAddress() {
  return BoardRoutineSetBaseAddress(kBoard.row(), [] { return ACHiFreqDisconnect(); });
}

uint8_t ACHiFreqGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(kBoard.row(), info);
}

uint8_t ACHiFreqCheckStatus() {
  // The board has no status flags of its own.
  return BoardRoutineCheckStatus(kBoard.row(), {});
}

uint8_t ACHiFreqDisconnect() {
  BexaSet12VSwitchable(true);
  if (traceEnabled(kTraceBoardCommands))
    TraceDebug(kTraceBoardCommands, "8x8:ACHiFreq-Disconnect", "", "");
  const uint8_t r = kBoard.sendWaitAndSettle(kCmdDisconnect);
  BexaSet12VSwitchable(false);
  return r;
}

uint8_t ACHiFreqSetRange(uint8_t range) {
  if (traceEnabled(kTraceBoardOps))
    TraceDebug(kTraceBoardOps, "AC HI FREQ - SetRange", std::to_string(range), "");
  if (range < kLowestRange || range > kHighestRange) return kErrInvalidRange;
  if (!kBoard.present()) return kErrNone;
  BexaSet12VSwitchable(true);
  const uint8_t r = kBoard.sendIfPresent(kCmdSetRange, 1, {range});
  SleepMs(kSettleMs);
  BexaSet12VSwitchable(false);
  return r;
}

uint8_t ACHiFreqSetFrequency(double frequency) {
  return kBoard.sendIfPresent(kCmdSetFrequency, 4, EncodeDecFloat(frequency));
}

uint8_t ACHiFreqGetFrequency(double& frequency) {
  frequency = 0;
  if (!kBoard.present()) return kErrNone;
  uint8_t r = BoardSendCommand(kBoard.row().base, kCmdGetFrequency);
  if (r != kErrNone) return r;
  BoardBytes results{};
  r = BoardReadResults(kBoard.row().base, 4, results);
  if (r == kErrNone) frequency = DecodeDecFloat(results);
  return r;
}

}  // namespace driver
