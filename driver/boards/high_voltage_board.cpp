#include "driver/boards/high_voltage_board.h"

#include <cmath>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/relay_supply.h"
#include "driver/debug_trace.h"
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
constexpr uint32_t kRelaySettleMs = 50;

const BoardAccess kBoard(BoardId::HV, kRelaySettleMs);

void traceOp(const char* method, const std::string& params) {
  if (traceEnabled(kTraceBoardOps)) TraceDebug(kTraceBoardOps, method, params, "");
}

}  // namespace

bool& hvRangeSet() {
  static bool rangeSet = false;
  return rangeSet;
}

uint8_t HVSetBaseAddress() {
  hvRangeSet() = false;
  return BoardRoutineSetBaseAddress(kBoard.row(), HVDisconnect);
}

uint8_t HVGetInfo(BoardInfo& info) {
  return BoardRoutineGetInfo(kBoard.row(), info);
}

uint8_t HVCheckStatus(bool& tripped) {
  tripped = false;
  return BoardRoutineCheckStatus(kBoard.row(), [&tripped](uint8_t status) {
    if (!hvRangeSet() || !(status & kStatusTrip)) return uint8_t{kErrNone};
    tripped = true;
    return uint8_t{kErrHVTrip};
  });
}

uint8_t HVDisconnect() {
  traceOp("HV - Disconnect", "");
  hvRangeSet() = false;
  return WithRelaySupply([] {
    kBoard.trace("Disconnect", "");
    return kBoard.sendWaitAndSettle(kCmdDisconnect);
  });
}

uint8_t HVSetRange(uint8_t function, uint8_t range) {
  traceOp("HV - SetRange", "Func=" + std::to_string(function) + ", Rng=" + std::to_string(range));
  return WithRelaySupply([function, range] {
    const RangeRow* found = nullptr;
    for (const RangeRow& r : kRanges)
      if (r.function == function && r.range == range) found = &r;
    // A refused range still arms the trip: the output stage may already be live.
    hvRangeSet() = true;
    uint8_t result = kErrInvalidRange;
    if (found) {
      kBoard.trace("SetRange", "Rng=" + std::to_string(found->code));
      result = kErrNone;
      if (kBoard.present()) result = kBoard.sendWaitAndSettle(kCmdSetRange, 1, {found->code});
    }
    // Every range change starts from positive polarity.
    HVSetPolarity(0);
    SleepMs(kRangeSettleMs);
    return result;
  });
}

uint8_t HVSetPolarity(double value) {
  traceOp("HV - SetPolarity", automation::formatGeneral(value));
  if (std::isnan(value)) return kErrInvalidParameter;
  return WithRelaySupply([value] {
    const uint8_t code = value >= 0 ? 0 : 1;  // -0.0 counts as positive
    kBoard.trace("SetPolarity", "Pol=" + std::to_string(code));
    if (!kBoard.present()) return uint8_t{kErrNone};
    return kBoard.sendWaitAndSettle(kCmdSetPolarity, 1, {code});
  });
}

uint8_t HVResetTrip() {
  traceOp("HV - ResetTrip", "");
  return WithRelaySupply([] {
    kBoard.trace("ResetTrip", "");
    return kBoard.sendWaitAndSettle(kCmdResetTrip);
  });
}

}  // namespace driver
