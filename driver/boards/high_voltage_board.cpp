/*
 * Drives the high-voltage board. Range, polarity, trip reset and disconnect each log an operation
 * trace, then run their relay command inside WithRelaySupply. rangeSet_ gates the trip bit:
 * HVSetRange sets it, HVDisconnect and HVSetBaseAddress clear it, and HVCheckStatus reports a trip
 * only while it is set.
 */
#include "driver/boards/high_voltage_board.h"

#include <cmath>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/relay_supply.h"
#include "driver/error_codes.h"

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
// Function 3 maps ranges 1 and 2 to codes 0 and 1, and function 6 maps them to 2 and 3. Function
// 22, range 1, shares code 0 with DC range 1.
constexpr RangeRow kRanges[] = {
    {kHvFunctionDc, 1, 0}, {kHvFunctionDc, 2, 1},        {kHvFunctionAc, 1, 2},
    {kHvFunctionAc, 2, 3}, {kHvFunctionAmplitude, 1, 0},
};

// The polarity relay and the range relays settle before the output is driven.
constexpr uint32_t kRangeSettleMs = 500;

}  // namespace

uint8_t HighVoltageBoard::HVSetBaseAddress() {
  rangeSet_ = false;
  return BoardRoutineSetBaseAddress(board_, [this] { return HVDisconnect(); });
}

uint8_t HighVoltageBoard::HVGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t HighVoltageBoard::HVCheckStatus(bool& tripped) {
  tripped = false;
  return BoardRoutineCheckStatus(board_, [this, &tripped](uint8_t status) {
    // With no range set, or with the trip bit clear, the check reports success and tripped stays
    // false.
    if (!rangeSet_ || !(status & kStatusTrip)) return uint8_t{kErrNone};
    tripped = true;
    return uint8_t{kErrHVTrip};
  });
}

uint8_t HighVoltageBoard::HVDisconnect() {
  board_.traceOperation("HV - Disconnect", "");
  rangeSet_ = false;
  return WithRelaySupply(board_.port(), [this] {
    board_.trace("Disconnect", "");
    return board_.sendWaitAndSettle(kCmdDisconnect);
  });
}

uint8_t HighVoltageBoard::HVSetRange(uint8_t function, uint8_t range) {
  board_.traceOperation("HV - SetRange",
                        "Func=" + std::to_string(function) + ", Rng=" + std::to_string(range));
  return WithRelaySupply(board_.port(), [this, function, range] {
    const RangeRow* found = nullptr;
    for (const RangeRow& r : kRanges)
      if (r.function == function && r.range == range) found = &r;
    // A refused range still arms the trip: the output stage may already be live.
    rangeSet_ = true;
    // Starts as a refusal. A matching row turns it into success, and an absent board keeps that
    // success without sending anything.
    uint8_t result = kErrInvalidRange;
    if (found) {
      board_.trace("SetRange", "Rng=" + std::to_string(found->code));
      result = kErrNone;
      if (board_.present()) result = board_.sendWaitAndSettle(kCmdSetRange, 1, {found->code});
    }
    // Every range change starts from positive polarity.
    HVSetPolarity(0);
    // The polarity reset and this wait happen even for a refused range. The polarity result is not
    // kept, so the caller sees only the range command's result.
    board_.port().sleepMs(kRangeSettleMs);
    return result;
  });
}

uint8_t HighVoltageBoard::HVSetPolarity(double value) {
  board_.traceOperation("HV - SetPolarity", automation::formatGeneral(value));
  // Checked before WithRelaySupply, so a NaN switches nothing.
  if (std::isnan(value)) return kErrInvalidParameter;
  return WithRelaySupply(board_.port(), [this, value] {
    const uint8_t code = value >= 0 ? 0 : 1;  // -0.0 counts as positive
    board_.trace("SetPolarity", "Pol=" + std::to_string(code));
    if (!board_.present()) return uint8_t{kErrNone};
    return board_.sendWaitAndSettle(kCmdSetPolarity, 1, {code});
  });
}

uint8_t HighVoltageBoard::HVResetTrip() {
  board_.traceOperation("HV - ResetTrip", "");
  return WithRelaySupply(board_.port(), [this] {
    board_.trace("ResetTrip", "");
    return board_.sendWaitAndSettle(kCmdResetTrip);
  });
}

}  // namespace driver
