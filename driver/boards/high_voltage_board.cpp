#include "driver/boards/high_voltage_board.h"

#include <cmath>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/relay_supply.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/pauses.h"

namespace driver {
namespace {

enum Command : uint8_t {
  kCmdSetPolarity = 32,
  kCmdSetRange = 64,
  kCmdResetTrip = 80,
  kCmdDisconnect = 96,
};
constexpr uint8_t kStatusTrip = 0x02;

struct RangeRow {
  uint8_t function;
  uint8_t range;
  uint8_t code;
};
constexpr RangeRow kRanges[] = {
    {kHvFunctionDc, 1, 0}, {kHvFunctionDc, 2, 1},        {kHvFunctionAc, 1, 2},
    {kHvFunctionAc, 2, 3}, {kHvFunctionAmplitude, 1, 0},
};

// The polarity relay and the range relays settle before the output is driven.
constexpr uint32_t kRangeSettleMs = 500;

const BoardRow& row() {
  return boardRow(BoardId::HV);
}

void trace(uint8_t level, const char* method, const std::string& params) {
  if (traceEnabled(level)) TraceDebug(level, method, params, "");
}

// Sends a command of `count` parameters and waits for the board; nothing while it is absent.
uint8_t sendAndWait(uint8_t command, uint8_t count, uint8_t param) {
  if (!driverState().isBoardPresent(row().id)) return kErrNone;
  uint8_t r = BoardSendCommand(row().base, command, count, BoardBytes{param, 0, 0, 0});
  if (r == kErrNone) r = BoardWaitReady(row().base);
  return r;
}

}  // namespace

bool& hvRangeSet() {
  static bool rangeSet = false;
  return rangeSet;
}

uint8_t HVSetBaseAddress() {
  hvRangeSet() = false;
  return BoardRoutineSetBaseAddress(row(), HVDisconnect);
}

uint8_t HVGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(row(), info);
}

uint8_t HVCheckStatus(bool& tripped) {
  tripped = false;
  return BoardRoutineCheckStatus(row(), [&tripped](uint8_t status) {
    if (!hvRangeSet() || !(status & kStatusTrip)) return uint8_t{kErrNone};
    tripped = true;
    return uint8_t{kErrHVTrip};
  });
}

uint8_t HVDisconnect() {
  trace(kTraceBoardOps, "HV - Disconnect", "");
  hvRangeSet() = false;
  return WithRelaySupply([] {
    trace(kTraceBoardCommands, "8x8:HV-Disconnect", "");
    const uint8_t r = sendAndWait(kCmdDisconnect, 0, 0);
    if (r == kErrNone) SleepMs(50);
    return r;
  });
}

uint8_t HVSetRange(uint8_t function, uint8_t range) {
  trace(kTraceBoardOps, "HV - SetRange",
        "Func=" + std::to_string(function) + ", Rng=" + std::to_string(range));
  return WithRelaySupply([function, range] {
    const RangeRow* found = nullptr;
    for (const RangeRow& r : kRanges)
      if (r.function == function && r.range == range) found = &r;
    // A refused range still arms the trip: the output stage may already be live.
    hvRangeSet() = true;
    uint8_t result = kErrInvalidRange;
    if (found) {
      trace(kTraceBoardCommands, "8x8:HV-SetRange", "Rng=" + std::to_string(found->code));
      result = kErrNone;
      if (driverState().isBoardPresent(row().id)) {
        result = sendAndWait(kCmdSetRange, 1, found->code);
        if (result == kErrNone) SleepMs(50);
      }
    }
    // Every range change starts from positive polarity.
    HVSetPolarity(0);
    SleepMs(kRangeSettleMs);
    return result;
  });
}

uint8_t HVSetPolarity(double value) {
  trace(kTraceBoardOps, "HV - SetPolarity", automation::formatGeneral(value));
  if (std::isnan(value)) return kErrInvalidParameter;
  return WithRelaySupply([value] {
    const uint8_t code = value >= 0 ? 0 : 1;  // -0.0 counts as positive
    trace(kTraceBoardCommands, "8x8:HV-SetPolarity", "Pol=" + std::to_string(code));
    if (!driverState().isBoardPresent(row().id)) return uint8_t{kErrNone};
    const uint8_t r = sendAndWait(kCmdSetPolarity, 1, code);
    if (r == kErrNone) SleepMs(50);
    return r;
  });
}

uint8_t HVResetTrip() {
  trace(kTraceBoardOps, "HV - ResetTrip", "");
  return WithRelaySupply([] {
    trace(kTraceBoardCommands, "8x8:HV-ResetTrip", "");
    const uint8_t r = sendAndWait(kCmdResetTrip, 0, 0);
    if (r == kErrNone) SleepMs(50);
    return r;
  });
}

}  // namespace driver
