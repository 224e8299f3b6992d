/*
 * Drives the current and high-current boards through BoardAccess. Base-address assignment, info
 * and status go through the shared board routines, while range, coupling and disconnect commands
 * run inside WithRelaySupply. The current board caches the overload bit that the status check
 * reads. The high-current board also keeps rangeSet_: a range command sets it, and a disconnect or
 * base-address assignment clears it. Its error bits are ignored while rangeSet_ is clear.
 */
#include "driver/boards/current_boards.h"

#include <array>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/byte_codecs.h"
#include "driver/boards/relay_supply.h"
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
// Functions 8 and 11 map to code 16, and functions 9 and 12 to code 32. A lookup that matches no
// row leaves code 0, which HISetRange treats as refused.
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
// Rows are examined top to bottom and each matching bit overwrites the code. So status 0x06
// reports the positive supply error (58), not the negative one (57).
constexpr StatusRow kHiStatus[] = {
    {0x01, kErrOutput},
    {0x04, kErrHighCurrentPsuNeg},
    {0x02, kErrHighCurrentPsuPos},
    {0x08, kErrHighCurrentOverTemp},
};
constexpr uint8_t kHiStatusOutputError = 0x01;

// Results 1..2 hold tenths of a degree.
uint8_t readTemperature(const BoardAccess& board, uint8_t command, double& celsius) {
  // Zeroed first, so an absent board or a failed read leaves 0 rather than an old value.
  celsius = 0;
  // An absent board reports success with 0 degrees.
  if (!board.present()) return kErrNone;
  uint8_t r = board.send(command);
  BoardBytes results{};
  if (r == kErrNone) r = board.readResults(2, results);
  // Example: results 128, 25 decode to -25, which is -2.5 degrees.
  if (r == kErrNone) celsius = DecodeSignMag16(results[0], results[1]) / 10.0;
  return r;
}

}  // namespace

// ---- current board ------------------------------------------------------------------------------

uint8_t CurrentBoard::ISetBaseAddress() {
  // Passes IDisconnect as the board's safe-state step; it also clears overload_.
  const uint8_t r = BoardRoutineSetBaseAddress(board_, [this] { return IDisconnect(); });
  // A board found anew, or not found, has no overload to report.
  overload_ = false;
  return r;
}

uint8_t CurrentBoard::IGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t CurrentBoard::ICheckStatus(bool& error) {
  error = false;
  return BoardRoutineCheckStatus(board_, [this, &error](uint8_t status) {
    // Updated on every status read, so IGetOverload reflects the latest check. An overload alone
    // is not returned as an error.
    overload_ = (status & kIStatusOverload) != 0;
    if (status & kIStatusAmplifier) {
      error = true;
      return uint8_t{kErrCurrentAmplifier};
    }
    return uint8_t{kErrNone};
  });
}

uint8_t CurrentBoard::IDisconnect() {
  overload_ = false;
  return WithRelaySupply(board_.port(), [this] {
    board_.trace("Disconnect", "");
    return board_.sendWaitAndSettle(kICmdDisconnect);
  });
}

uint8_t CurrentBoard::ISetRange(uint8_t range) {
  return WithRelaySupply(board_.port(), [this, range] {
    // Range 1 sends code 16 and range 4 sends code 64. Range 0 or 5 gives kErrInvalidRange and
    // nothing is sent.
    if (range < 1 || range > kIRangeCodes.size()) return uint8_t{kErrInvalidRange};
    const uint8_t code = kIRangeCodes[range - 1];
    board_.trace("SetRange", "Rng=" + std::to_string(code));
    // An absent board still gets the trace line and reports success.
    if (!board_.present()) return uint8_t{kErrNone};
    return board_.sendWaitAndSettle(kICmdSetRange, 1, {code});
  });
}

uint8_t CurrentBoard::IGetTemperature(double& celsius) {
  const uint8_t r = readTemperature(board_, kICmdTemperature, celsius);
  BoardPort& port = board_.port();
  // The trace line is written after the read and only when temperature tracing is on. It records 0
  // when the read failed or the board is absent.
  if (port.traceEnabled(BoardTrace::kTemperature))
    port.trace(BoardTrace::kTemperature, "8x8:I-GetTemperature", "",
               automation::formatGeneral(celsius));
  return r;
}

// ---- high-current board -------------------------------------------------------------------------

uint8_t HighCurrentBoard::HISetBaseAddress() {
  // Cleared before the routine runs, so the error bits are ignored until a new range is chosen.
  rangeSet_ = false;
  overload_ = false;
  return BoardRoutineSetBaseAddress(board_, [this] { return HIDisconnect(); });
}

uint8_t HighCurrentBoard::HIGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t HighCurrentBoard::HICheckStatus(bool& error) {
  error = false;
  return BoardRoutineCheckStatus(board_, [this, &error](uint8_t status) {
    uint8_t code = kErrNone;
    // Before any range is set, the bits are not examined at all and overload_ keeps its last
    // value.
    if (!rangeSet_) return code;
    overload_ = (status & kHiStatusOutputError) != 0;
    for (const StatusRow& row : kHiStatus) {
      if (status & row.bit) {
        error = true;
        code = row.code;
      }
    }
    return code;
  });
}

uint8_t HighCurrentBoard::HIDisconnect() {
  rangeSet_ = false;
  overload_ = false;
  return WithRelaySupply(board_.port(), [this] {
    board_.trace("Disconnect", "");
    return board_.sendAndWait(kHICmdDisconnect);
  });
}

uint8_t HighCurrentBoard::HISetRange(uint8_t function, uint8_t range) {
  return WithRelaySupply(board_.port(), [this, function, range] {
    uint8_t code = 0;
    // The last matching row wins; no match leaves code 0.
    for (const HiRangeRow& row : kHiRanges)
      if (row.function == function && row.range == range) code = row.code;
    // A refused range still arms the error bits: the output stage may already be live.
    rangeSet_ = true;
    if (code == 0) return uint8_t{kErrInvalidRange};
    board_.trace("SetRange", "Rng=" + std::to_string(code));
    return board_.sendAndWait(kHICmdSetRange, 1, {code});
  });
}

uint8_t HighCurrentBoard::HISelectAC(bool ac) {
  return WithRelaySupply(board_.port(), [this, ac] {
    board_.trace("SelectAC", "AC=" + std::to_string(ac ? 1 : 0));
    if (!board_.present()) return uint8_t{kErrNone};
    return board_.sendWaitAndSettle(kHICmdSelectAC, 1, {uint8_t(ac ? 1 : 0)});
  });
}

uint8_t HighCurrentBoard::HIGetTemperature(double& celsius) {
  // Decodes the same way as the current board's reading, but writes no temperature trace line.
  return readTemperature(board_, kHICmdTemperature, celsius);
}

}  // namespace driver
