#include "driver/boards/current_boards.h"

#include <array>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/byte_codecs.h"
#include "driver/boards/relay_supply.h"
#include "driver/debug_trace.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

enum CurrentCommand : uint8_t {
  kICmdSetRange = 32,
  kICmdTemperature = 64,
  kICmdDisconnect = 96,
};
enum HighCurrentCommand : uint8_t {
  kHICmdSetRange = 16,
  kHICmdSelectAC = 32,
  kHICmdDisconnect = 96,
  kHICmdTemperature = 114,
};

// Range 1..4 of the current board.
constexpr std::array<uint8_t, 4> kIRangeCodes = {16, 32, 48, 64};

// High-current range codes: one row per function, only range 1 exists.
struct HiRangeRow {
  uint8_t function;
  uint8_t range;
  uint8_t code;
};
constexpr HiRangeRow kHiRanges[] = {
    {kHiFunctionDc2A, 1, 16},
    {kHiFunctionDc20A, 1, 32},
    {kHiFunctionAc2A, 1, 16},
    {kHiFunctionAc20A, 1, 32},
};

enum CurrentStatus : uint8_t {
  kIStatusOverload = 0x02,
  kIStatusAmplifier = 0x04,
};
// In the order they are examined; a later one replaces an earlier result.
struct StatusRow {
  uint8_t bit;
  uint8_t code;
};
constexpr StatusRow kHiStatus[] = {
    {0x01, kErrOutput},
    {0x04, kErrHighCurrentPsuNeg},
    {0x02, kErrHighCurrentPsuPos},
    {0x08, kErrHighCurrentOverTemp},
};
constexpr uint8_t kHiStatusOutputError = 0x01;

// Settle times after a relay command: the current board's range relays, and the high-current
// board's AC selector (its other commands go on without one).
const BoardAccess kI(BoardId::Curr, 50);
const BoardAccess kHi(BoardId::HiCurr, 20);

// Results 1..2 hold tenths of a degree.
uint8_t readTemperature(const BoardAccess& board, uint8_t command, double& celsius) {
  celsius = 0;
  if (!board.present()) return kErrNone;
  uint8_t r = BoardSendCommand(board.row().base, command);
  BoardBytes results{};
  if (r == kErrNone) r = BoardReadResults(board.row().base, 2, results);
  if (r == kErrNone) celsius = DecodeSignMag16(results[0], results[1]) / 10.0;
  return r;
}

}  // namespace

CurrentBoardsState& currentBoardsState() {
  static CurrentBoardsState state;
  return state;
}

// ---- current board ------------------------------------------------------------------------------

uint8_t ISetBaseAddress() {
  const uint8_t r = BoardRoutineSetBaseAddress(kI.row(), IDisconnect);
  // A board found anew, or not found, has no overload to report.
  currentBoardsState().iOverload = false;
  return r;
}

uint8_t IGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(kI.row(), info);
}

uint8_t ICheckStatus(bool& error) {
  error = false;
  return BoardRoutineCheckStatus(kI.row(), [&error](uint8_t status) {
    currentBoardsState().iOverload = (status & kIStatusOverload) != 0;
    if (status & kIStatusAmplifier) {
      error = true;
      return uint8_t{kErrCurrentAmplifier};
    }
    return uint8_t{kErrNone};
  });
}

bool IGetOverload() {
  return currentBoardsState().iOverload;
}

uint8_t IDisconnect() {
  currentBoardsState().iOverload = false;
  return WithRelaySupply([] {
    kI.trace("Disconnect", "");
    return kI.sendWaitAndSettle(kICmdDisconnect);
  });
}

uint8_t ISetRange(uint8_t range) {
  return WithRelaySupply([range] {
    if (range < 1 || range > kIRangeCodes.size()) return uint8_t{kErrInvalidRange};
    const uint8_t code = kIRangeCodes[range - 1];
    kI.trace("SetRange", "Rng=" + std::to_string(code));
    if (!kI.present()) return uint8_t{kErrNone};
    return kI.sendWaitAndSettle(kICmdSetRange, 1, {code});
  });
}

uint8_t IGetTemperature(double& celsius) {
  const uint8_t r = readTemperature(kI, kICmdTemperature, celsius);
  if (traceEnabled(kTraceTemperature))
    TraceDebug(kTraceTemperature, "8x8:I-GetTemperature", "", automation::formatGeneral(celsius));
  return r;
}

// ---- high-current board -------------------------------------------------------------------------

uint8_t HISetBaseAddress() {
  currentBoardsState().hiRangeSet = false;
  currentBoardsState().hiOverload = false;
  return BoardRoutineSetBaseAddress(kHi.row(), HIDisconnect);
}

uint8_t HIGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(kHi.row(), info);
}

uint8_t HICheckStatus(bool& error) {
  error = false;
  return BoardRoutineCheckStatus(kHi.row(), [&error](uint8_t status) {
    CurrentBoardsState& st = currentBoardsState();
    uint8_t code = kErrNone;
    if (!st.hiRangeSet) return code;
    st.hiOverload = (status & kHiStatusOutputError) != 0;
    for (const StatusRow& row : kHiStatus) {
      if (status & row.bit) {
        error = true;
        code = row.code;
      }
    }
    return code;
  });
}

bool HIGetOverload() {
  return currentBoardsState().hiOverload;
}

uint8_t HIDisconnect() {
  currentBoardsState().hiRangeSet = false;
  currentBoardsState().hiOverload = false;
  return WithRelaySupply([] {
    kHi.trace("Disconnect", "");
    return kHi.sendAndWait(kHICmdDisconnect);
  });
}

uint8_t HISetRange(uint8_t function, uint8_t range) {
  return WithRelaySupply([function, range] {
    uint8_t code = 0;
    for (const HiRangeRow& row : kHiRanges)
      if (row.function == function && row.range == range) code = row.code;
    // A refused range still arms the error bits: the output stage may already be live.
    currentBoardsState().hiRangeSet = true;
    if (code == 0) return uint8_t{kErrInvalidRange};
    kHi.trace("SetRange", "Rng=" + std::to_string(code));
    return kHi.sendAndWait(kHICmdSetRange, 1, {code});
  });
}

uint8_t HISelectAC(bool ac) {
  return WithRelaySupply([ac] {
    kHi.trace("SelectAC", "AC=" + std::to_string(ac ? 1 : 0));
    if (!kHi.present()) return uint8_t{kErrNone};
    return kHi.sendWaitAndSettle(kHICmdSelectAC, 1, {uint8_t(ac ? 1 : 0)});
  });
}

uint8_t HIGetTemperature(double& celsius) {
  return readTemperature(kHi, kHICmdTemperature, celsius);
}

}  // namespace driver
