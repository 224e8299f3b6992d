/*
 * Carries out the register protocol with the port's byte reads and writes. Commands and results
 * are whole transfers retried inside a timed window, the ready wait polls the status register for
 * the busy bit, and base assignment repeats a broadcast until the board answers at its new base.
 * Every command and broadcast first calls the port's beforeCommand hook, and the loops yield to
 * the host on each pass so that host messages keep running during the waits.
 */
#include "driver/boards/board_protocol.h"

#include "driver/boards/retry_window.h"
#include "driver/error_codes.h"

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

// The sum is cut to 8 bits; for example, base 200 plus kRegStatus 7 gives register 207.
uint8_t reg(uint8_t base, uint8_t offset) {
  return static_cast<uint8_t>(base + offset);
}

// A transfer that fails is made again, whole, until it goes through or its window closes.
template <class Transfer>
uint8_t retryWithin(BoardPort& port, double seconds, Transfer transfer) {
  RetryWindow window(port.clock(), seconds);
  uint8_t r = kErrNone;
  // The window is looked at only after an attempt, so at least one transfer always runs, and the
  // code returned is that of the last attempt.
  do {
    r = transfer();
    port.yieldToHost();
  } while (r != kErrNone && window.open());
  return r;
}

// The parameter registers in order, up to the four a board has, stopping at the first failure.
template <class Access>
uint8_t eachParam(uint8_t base, uint8_t count, Access access) {
  uint8_t r = kErrNone;
  // A count above 4 is capped at the four registers, and count 0 runs no access and returns 0; i
  // also indexes the four-byte params or results array.
  for (uint8_t i = 0; i < count && i < 4 && r == kErrNone; ++i)
    r = access(reg(base, kRegParam1 + i), i);
  return r;
}

}  // namespace

uint8_t BaseAddressParameter(uint8_t instance, uint8_t base) {
  // For example, instance 1 and base 200 give 32 + 25 = 57; instances 8 and up wrap, since only
  // bits 5..7 hold the instance.
  return static_cast<uint8_t>((instance * 32 + base / 8) % 256);
}

uint8_t BoardSendCommand(BoardPort& port, uint8_t base, uint8_t command, uint8_t count,
                         const BoardBytes& params) {
  // The hook runs once per command, outside the retry loop, so retries do not repeat it.
  port.beforeCommand();
  return retryWithin(port, kCommandWindowSeconds, [&] {
    uint8_t r = eachParam(base, count, [&](uint8_t address, uint8_t i) {
      return port.writeByte(address, params[i]);
    });
    // The command byte goes last because writing it starts the command; a failed parameter write
    // skips it, and the whole transfer, parameters included, runs again.
    if (r == kErrNone) r = port.writeByte(reg(base, kRegCommand), command);
    return r;
  });
}

uint8_t BoardSendCommand(BoardPort& port, uint8_t base, uint8_t command) {
  return BoardSendCommand(port, base, command, 0, BoardBytes{});
}

uint8_t BoardWaitReady(BoardPort& port, uint8_t base) {
  port.yieldToHost();
  port.sleepMs(kBeforeReadyMs);
  port.yieldToHost();
  RetryWindow window(port.clock(), kReadyWindowSeconds);
  uint8_t r = kErrNone;
  do {
    uint8_t status = 0;
    r = port.readByte(reg(base, kRegStatus), status);
    // The loop stops at the first read that succeeds with busy clear. A failed read or a busy
    // board keeps it polling until the 10 s window closes, and only a read failure is returned, so
    // a board still busy after a good read gives 0.
    if (r == kErrNone && (status & kStatusBusy) == 0) break;
    port.yieldToHost();
  } while (window.open());
  return r;
}

uint8_t BoardReadResults(BoardPort& port, uint8_t base, uint8_t count, BoardBytes& results) {
  // The ready wait's result is dropped, so results are read even when the board stayed busy or its
  // status could not be read.
  BoardWaitReady(port, base);
  return retryWithin(port, kResultsWindowSeconds, [&] {
    return eachParam(base, count, [&](uint8_t address, uint8_t i) {
      return port.readByte(address, results[i]);
    });
  });
}

uint8_t BoardReadStatus(BoardPort& port, uint8_t base, uint8_t& status) {
  return port.readByte(reg(base, kRegStatus), status);
}

uint8_t BoardReadResetCause(BoardPort& port, uint8_t base, uint8_t& cause) {
  return port.readByte(reg(base, kRegResetCause), cause);
}

bool BoardCheckIdent(BoardPort& port, uint8_t base, uint8_t expected) {
  bool found = false;
  for (int attempt = 0; attempt < kIdentAttempts && !found; ++attempt) {
    // Each attempt sets the SPI data-out to 0 before reading, and the 10 ms pause follows every
    // attempt, the successful one included.
    port.spiSetDataOut(0);
    uint8_t answer = 0;
    if (port.readByte(reg(base, kRegIdentCheck), answer) == kErrNone && answer == expected)
      found = true;
    port.yieldToHost();
    port.sleepMs(kBetweenIdentChecksMs);
    port.yieldToHost();
  }
  return found;
}

uint8_t BoardBroadcast(BoardPort& port, uint8_t command, uint8_t count, uint8_t param1,
                       uint8_t param2) {
  port.beforeCommand();
  // A failed parameter write becomes kErrBexaComms whatever code the port gave, and the command is
  // then not written; the command write's own code is returned as it is.
  if (count >= 1 && port.writeByte(kRegBroadcastParam1, param1) != kErrNone) return kErrBexaComms;
  if (count >= 2 && port.writeByte(kRegBroadcastParam2, param2) != kErrNone) return kErrBexaComms;
  return port.writeByte(kRegBroadcastCommand, command);
}

uint8_t BoardSetBaseAddress(BoardPort& port, uint8_t ident, uint8_t instance, uint8_t base,
                            bool check) {
  const uint8_t param2 = BaseAddressParameter(instance, base);
  const bool testMode = port.testMode();
  RetryWindow window(port.clock(), kBaseAddressWindowSeconds);
  uint8_t result = kErrNone;
  bool done = false;
  do {
    uint8_t answer = 0;
    uint8_t r = BoardBroadcast(port, kBroadcastSetBaseAddress, 2, ident, param2);
    if (r == kErrNone) {
      port.sleepMs(kAfterBroadcastMs);
      r = port.readByte(reg(base, kRegIdentCheck), answer);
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
    // A failed pass waits 200 ms before the next broadcast, so a pass whose broadcast went through
    // takes at least 300 ms, counting the 100 ms after the broadcast.
    if (!done) {
      port.yieldToHost();
      port.sleepMs(kBetweenAssignmentsMs);
      port.yieldToHost();
    }
    port.yieldToHost();
  } while (!done && window.open());
  return result;
}

}  // namespace driver
