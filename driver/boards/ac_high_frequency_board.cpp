#include "driver/boards/ac_high_frequency_board.h"

#include <string>

#include "driver/boards/bexa_channel.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/board_table.h"
#include "driver/boards/byte_codecs.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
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

const BoardRow& row() {
  return boardRow(BoardId::ACHiFreq);
}
bool present() {
  return driverState().isBoardPresent(BoardId::ACHiFreq);
}

}  // namespace

uint8_t ACHiFreqSetBaseAddress() {
  return BoardRoutineSetBaseAddress(row(), [] { return ACHiFreqDisconnect(); });
}

uint8_t ACHiFreqGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(row(), info);
}

uint8_t ACHiFreqCheckStatus() {
  // The board has no status flags of its own.
  return BoardRoutineCheckStatus(row(), {});
}

uint8_t ACHiFreqDisconnect() {
  BexaSet12VSwitchable(true);
  if (traceEnabled(kTraceBoardCommands))
    TraceDebug(kTraceBoardCommands, "8x8:ACHiFreq-Disconnect", "", "");
  uint8_t r = kErrNone;
  if (present()) {
    r = BoardSendCommand(row().base, kCmdDisconnect);
    if (r == kErrNone) r = BoardWaitReady(row().base);
  }
  if (r == kErrNone) SleepMs(kSettleMs);
  BexaSet12VSwitchable(false);
  return r;
}

uint8_t ACHiFreqSetRange(uint8_t range) {
  if (traceEnabled(kTraceBoardOps))
    TraceDebug(kTraceBoardOps, "AC HI FREQ - SetRange", std::to_string(range), "");
  if (range < kLowestRange || range > kHighestRange) return kErrInvalidRange;
  if (!present()) return kErrNone;
  BexaSet12VSwitchable(true);
  const uint8_t r = BoardSendCommand(row().base, kCmdSetRange, 1, BoardBytes{range, 0, 0, 0});
  SleepMs(kSettleMs);
  BexaSet12VSwitchable(false);
  return r;
}

uint8_t ACHiFreqSetFrequency(double frequency) {
  if (!present()) return kErrNone;
  return BoardSendCommand(row().base, kCmdSetFrequency, 4, EncodeDecFloat(frequency));
}

uint8_t ACHiFreqGetFrequency(double& frequency) {
  frequency = 0;
  if (!present()) return kErrNone;
  uint8_t r = BoardSendCommand(row().base, kCmdGetFrequency);
  if (r != kErrNone) return r;
  BoardBytes results{};
  r = BoardReadResults(row().base, 4, results);
  if (r == kErrNone) frequency = DecodeDecFloat(results);
  return r;
}

}  // namespace driver
