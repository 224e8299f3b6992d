#include "driver/boards/current_boards.h"

#include <array>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/byte_codecs.h"
#include "driver/boards/relay_supply.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/pauses.h"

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

const BoardRow& iRow() {
  return boardRow(BoardId::Curr);
}
const BoardRow& hiRow() {
  return boardRow(BoardId::HiCurr);
}
bool present(const BoardRow& row) {
  return driverState().isBoardPresent(row.id);
}

void traceCommand(const char* method, const std::string& params) {
  if (traceEnabled(kTraceBoardCommands)) TraceDebug(kTraceBoardCommands, method, params, "");
}

// Sends a one-parameter command and waits for the board; no traffic while the board is absent.
uint8_t sendAndWait(const BoardRow& row, uint8_t command, uint8_t count, uint8_t param) {
  if (!present(row)) return kErrNone;
  uint8_t r = BoardSendCommand(row.base, command, count, BoardBytes{param, 0, 0, 0});
  if (r == kErrNone) r = BoardWaitReady(row.base);
  return r;
}

// Results 1..2 hold tenths of a degree.
uint8_t readTemperature(const BoardRow& row, uint8_t command, double& celsius) {
  celsius = 0;
  if (!present(row)) return kErrNone;
  uint8_t r = BoardSendCommand(row.base, command);
  BoardBytes results{};
  if (r == kErrNone) r = BoardReadResults(row.base, 2, results);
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
  const uint8_t r = BoardRoutineSetBaseAddress(iRow(), IDisconnect);
  // A board found anew, or not found, has no overload to report.
  currentBoardsState().iOverload = false;
  return r;
}

uint8_t IGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(iRow(), info);
}

uint8_t ICheckStatus(bool& error) {
  error = false;
  return BoardRoutineCheckStatus(iRow(), [&error](uint8_t status) {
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
    traceCommand("8x8:I-Disconnect", "");
    const uint8_t r = sendAndWait(iRow(), kICmdDisconnect, 0, 0);
    if (r == kErrNone) SleepMs(50);
    return r;
  });
}

uint8_t ISetRange(uint8_t range) {
  return WithRelaySupply([range] {
    if (range < 1 || range > kIRangeCodes.size()) return uint8_t{kErrInvalidRange};
    const uint8_t code = kIRangeCodes[range - 1];
    traceCommand("8x8:I-SetRange", "Rng=" + std::to_string(code));
    if (!present(iRow())) return uint8_t{kErrNone};
    const uint8_t r = sendAndWait(iRow(), kICmdSetRange, 1, code);
    if (r == kErrNone) SleepMs(50);
    return r;
  });
}

uint8_t IGetTemperature(double& celsius) {
  const uint8_t r = readTemperature(iRow(), kICmdTemperature, celsius);
  if (traceEnabled(kTraceTemperature))
    TraceDebug(kTraceTemperature, "8x8:I-GetTemperature", "", automation::formatGeneral(celsius));
  return r;
}

// ---- high-current board -------------------------------------------------------------------------

uint8_t HISetBaseAddress() {
  currentBoardsState().hiRangeSet = false;
  currentBoardsState().hiOverload = false;
  return BoardRoutineSetBaseAddress(hiRow(), HIDisconnect);
}

uint8_t HIGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(hiRow(), info);
}

uint8_t HICheckStatus(bool& error) {
  error = false;
  return BoardRoutineCheckStatus(hiRow(), [&error](uint8_t status) {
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
    traceCommand("8x8:HI-Disconnect", "");
    return sendAndWait(hiRow(), kHICmdDisconnect, 0, 0);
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
    traceCommand("8x8:HI-SetRange", "Rng=" + std::to_string(code));
    return sendAndWait(hiRow(), kHICmdSetRange, 1, code);
  });
}

uint8_t HISelectAC(bool ac) {
  return WithRelaySupply([ac] {
    traceCommand("8x8:HI-SelectAC", "AC=" + std::to_string(ac ? 1 : 0));
    if (!present(hiRow())) return uint8_t{kErrNone};
    const uint8_t r = sendAndWait(hiRow(), kHICmdSelectAC, 1, ac ? 1 : 0);
    if (r == kErrNone) SleepMs(20);
    return r;
  });
}

uint8_t HIGetTemperature(double& celsius) {
  return readTemperature(hiRow(), kHICmdTemperature, celsius);
}

}  // namespace driver
