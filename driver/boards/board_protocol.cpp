#include "driver/boards/board_protocol.h"

#include "driver/boards/bexa_channel.h"
#include "driver/boards/retry_window.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/health_poll.h"
#include "driver/pauses.h"

namespace driver {
namespace {

constexpr double kCommandWindowSeconds = 3;
constexpr double kReadyWindowSeconds = 10;
constexpr double kResultsWindowSeconds = 3;
constexpr double kBaseAddressWindowSeconds = 1;
constexpr int kIdentAttempts = 3;
constexpr uint32_t kBeforeReadyMs = 10;
constexpr uint32_t kBetweenIdentChecksMs = 10;
constexpr uint32_t kAfterBroadcastMs = 100;
constexpr uint32_t kBetweenAssignmentsMs = 200;

uint8_t reg(uint8_t base, uint8_t offset) {
  return static_cast<uint8_t>(base + offset);
}

}  // namespace

uint8_t BaseAddressParameter(uint8_t instance, uint8_t base) {
  return static_cast<uint8_t>((instance * 32 + base / 8) % 256);
}

uint8_t BoardSendCommand(uint8_t base, uint8_t command, uint8_t count, const BoardBytes& params) {
  RunHealthPoll(false, false);
  RetryWindow window(DriverClock(), kCommandWindowSeconds);
  uint8_t r = kErrNone;
  do {
    r = kErrNone;
    for (uint8_t i = 0; i < count && i < 4 && r == kErrNone; ++i)
      r = BexaWriteByte(reg(base, kRegParam1 + i), params[i]);
    if (r == kErrNone) r = BexaWriteByte(reg(base, kRegCommand), command);
    YieldToHost();
  } while (r != kErrNone && window.open());
  return r;
}

uint8_t BoardSendCommand(uint8_t base, uint8_t command) {
  return BoardSendCommand(base, command, 0, BoardBytes{});
}

uint8_t BoardWaitReady(uint8_t base) {
  YieldToHost();
  SleepMs(kBeforeReadyMs);
  YieldToHost();
  RetryWindow window(DriverClock(), kReadyWindowSeconds);
  uint8_t r = kErrNone;
  do {
    uint8_t status = 0;
    r = BexaReadByte(reg(base, kRegStatus), status);
    if (r == kErrNone && (status & kStatusBusy) == 0) break;
    YieldToHost();
  } while (window.open());
  return r;
}

uint8_t BoardReadResults(uint8_t base, uint8_t count, BoardBytes& results) {
  BoardWaitReady(base);
  RetryWindow window(DriverClock(), kResultsWindowSeconds);
  uint8_t r = kErrNone;
  do {
    r = kErrNone;
    for (uint8_t i = 0; i < count && i < 4 && r == kErrNone; ++i)
      r = BexaReadByte(reg(base, kRegParam1 + i), results[i]);
    YieldToHost();
  } while (r != kErrNone && window.open());
  return r;
}

uint8_t BoardReadStatus(uint8_t base, uint8_t& status) {
  return BexaReadByte(reg(base, kRegStatus), status);
}

uint8_t BoardReadResetCause(uint8_t base, uint8_t& cause) {
  return BexaReadByte(reg(base, kRegResetCause), cause);
}

bool BoardCheckIdent(uint8_t base, uint8_t expected) {
  bool found = false;
  for (int attempt = 0; attempt < kIdentAttempts && !found; ++attempt) {
    BexaSPISetDataOut(0);
    uint8_t answer = 0;
    if (BexaReadByte(reg(base, kRegIdentCheck), answer) == kErrNone && answer == expected)
      found = true;
    YieldToHost();
    SleepMs(kBetweenIdentChecksMs);
    YieldToHost();
  }
  return found;
}

uint8_t BoardBroadcast(uint8_t command, uint8_t count, uint8_t param1, uint8_t param2) {
  RunHealthPoll(false, false);
  if (count >= 1 && BexaWriteByte(kRegBroadcastParam1, param1) != kErrNone) return kErrBexaComms;
  if (count >= 2 && BexaWriteByte(kRegBroadcastParam2, param2) != kErrNone) return kErrBexaComms;
  return BexaWriteByte(kRegBroadcastCommand, command);
}

uint8_t BoardSetBaseAddress(uint8_t ident, uint8_t instance, uint8_t base, bool check) {
  const uint8_t param2 = BaseAddressParameter(instance, base);
  const bool testMode = driverState().settings.testMode;
  RetryWindow window(DriverClock(), kBaseAddressWindowSeconds);
  uint8_t result = kErrNone;
  bool done = false;
  do {
    uint8_t answer = 0;
    uint8_t r = BoardBroadcast(kBroadcastSetBaseAddress, 2, ident, param2);
    if (r == kErrNone) {
      SleepMs(kAfterBroadcastMs);
      r = BexaReadByte(reg(base, kRegIdentCheck), answer);
    }
    if (r != kErrNone) {
      result = kErrBexaComms;
    } else if (check && answer != kIdentCheckAnswer) {
      result = kErrBoardNotFound;
    } else {
      result = kErrNone;
      done = true;
    }
    // A unit on the test bench gets one look at each board.
    if (testMode) done = true;
    if (!done) {
      YieldToHost();
      SleepMs(kBetweenAssignmentsMs);
      YieldToHost();
    }
    YieldToHost();
  } while (!done && window.open());
  return result;
}

}  // namespace driver
