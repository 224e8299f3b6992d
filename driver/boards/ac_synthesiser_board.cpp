/*
 * Drives the AC synthesiser board, keeping in state_ what was last asked of it, since the board is
 * never read back. ACSetFunction looks up the function's row, copies it into state_ and then sends
 * the relays, then the slave byte, then the row's default frequency, all with the relay supply on.
 * ACSetWaveform and the relay and slave senders rebuild their bytes from state_, so state_ must be
 * set before they are called. Commands are never waited for: each one is followed by a fixed pause
 * instead.
 */
#include "driver/boards/ac_synthesiser_board.h"

#include <cmath>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/board_table.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

constexpr uint8_t kCmdSlavePIC = 0;
constexpr uint8_t kCmdFrequency = 2;
constexpr uint8_t kCmdRelays = 4;

constexpr uint8_t kRelayOutput = 0x03;
constexpr uint8_t kRelayWaveform2 = 0x40;
constexpr uint8_t kSlaveAlways = 0x40;

constexpr uint32_t kAfterCommandMs = 5;
constexpr uint32_t kAfterOperationMs = 20;
constexpr double kStepsPerHertz = 200;
constexpr double kMaxCode = 0xFFFFFF;  // three bytes
constexpr double kConverterHertz = 1000;
constexpr double kAcHertz = 200;

// One row per group of functions, in the order of the table above.
struct FunctionRow {
  // Unused slots are zero, and zero never matches, so function 0 falls to the off row.
  uint8_t functions[5];
  bool outputOn, waveform2, slave0, slave1, slave2;
  double frequency;
};
// clang-format off
constexpr FunctionRow kFunctionRows[] = {
    {{3, 22},            true, true,  true, true,  true,  kConverterHertz},
    {{6},                true, false, true, true,  false, kAcHertz},
    {{4, 5, 10, 11, 12}, true, false, true, false, false, kAcHertz},
};
// clang-format on
constexpr FunctionRow kOffRow = {{}, false, false, false, false, false, 0};

// Returns the first row listing the function; an unknown function gets kOffRow, which means output
// off and 0 Hz rather than an error.
const FunctionRow& rowFor(uint8_t function) {
  for (const FunctionRow& row : kFunctionRows)
    for (uint8_t f : row.functions)
      if (f != 0 && f == function) return row;
  return kOffRow;
}

}  // namespace

uint8_t AcSynthesiserBoard::ACSetBaseAddress() {
  return BoardRoutineSetBaseAddress(board_, [this] { return ACDisconnect(); });
}

uint8_t AcSynthesiserBoard::ACGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t AcSynthesiserBoard::ACDisconnect() {
  board_.traceOperation("AC - Disconnect", "");
  state_.waveform2 = false;
  return ACSetFunction(0);
}

uint8_t AcSynthesiserBoard::ACSetFunction(uint8_t function) {
  board_.traceOperation("AC - SetFunction", std::to_string(function));
  state_.waveform2 = false;
  board_.port().setRelaySupply(true);

  const FunctionRow& row = rowFor(function);
  state_.outputOn = row.outputOn;
  state_.waveform2 = row.waveform2;
  state_.slaveBit0 = row.slave0;
  state_.slaveBit1 = row.slave1;
  state_.slaveBit2 = row.slave2;

  // The slave byte is sent only after the relays succeed; a relay failure skips it.
  uint8_t r = ACSetRelays();
  if (r == kErrNone) r = ACSetSlavePIC();
  // The default frequency of an active function is set even after a failed relay command, so
  // the board never keeps the frequency of the function before. A failure of the frequency
  // command itself is reported when nothing failed before it.
  if (r == kErrNone || state_.outputOn) {
    // For example, function 6 after a relay failure still sends 200 Hz but returns the relay
    // error; function 0 after a relay failure sends no frequency.
    const uint8_t f = ACSetFrequency(row.frequency);
    if (r == kErrNone) r = f;
  }
  board_.port().sleepMs(kAfterOperationMs);
  board_.port().setRelaySupply(false);
  return r;
}

uint8_t AcSynthesiserBoard::ACSetFrequency(double frequency) {
  board_.traceOperation("AC - SetFrequency", automation::formatGeneral(frequency));
  // The board counts in 24 bits; a frequency outside them (or not a number) cannot be sent.
  const double steps = std::floor(frequency * kStepsPerHertz + 0.5);
  // The negated test also rejects NaN, since every comparison with it is false; for example 1000
  // Hz gives 200000 steps, sent as bytes 64, 13, 3.
  if (!(steps >= 0 && steps <= kMaxCode)) return kErrInvalidParameter;
  const auto n = static_cast<uint32_t>(steps);
  const BoardBytes bytes{static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256 % 256),
                         static_cast<uint8_t>(n / 65536 % 256), 0};
  board_.trace("SetFrequency", std::to_string(n));
  const uint8_t r = board_.sendIfPresent(kCmdFrequency, 3, bytes);
  // Recorded even when the send failed or the board is absent, and from the rounded code, so the
  // stored value is what the board would produce.
  state_.frequency = (bytes[0] + bytes[1] * 256.0 + bytes[2] * 65536.0) / kStepsPerHertz;
  return r;
}

uint8_t AcSynthesiserBoard::ACSetWaveform(int16_t waveform) {
  board_.traceOperation("AC - SetWaveform", std::to_string(waveform));
  board_.port().setRelaySupply(true);
  uint8_t r = kErrNone;
  // Any other value leaves state_ unchanged and sends nothing, but still pauses with the relay
  // supply on.
  if (waveform == 1 || waveform == 2) {
    state_.waveform2 = waveform == 2;
    r = ACSetRelays();
  } else {
    r = kErrInvalidACWaveform;
  }
  board_.port().sleepMs(kAfterOperationMs);
  board_.port().setRelaySupply(false);
  return r;
}

uint8_t AcSynthesiserBoard::ACSetRelays() {
  board_.traceOperation("AC - SetRelays", "");
  // Output relays give 3 and waveform 2 adds 64, so an active function 3 sends 67.
  const uint8_t relays = static_cast<uint8_t>((state_.outputOn ? kRelayOutput : 0) |
                                              (state_.waveform2 ? kRelayWaveform2 : 0));
  board_.trace("SetRelays", std::to_string(relays));
  const uint8_t r = board_.sendIfPresent(kCmdRelays, 1, {relays});
  board_.port().sleepMs(kAfterCommandMs);
  return r;
}

uint8_t AcSynthesiserBoard::ACSetSlavePIC() {
  // For example, function 6 sets bits 0 and 1, giving 64 + 1 + 2 = 67.
  const uint8_t slave =
      static_cast<uint8_t>(kSlaveAlways | (state_.slaveBit0 ? 1 : 0) | (state_.slaveBit1 ? 2 : 0) |
                           (state_.slaveBit2 ? 4 : 0));
  board_.trace("SetSlavePIC", std::to_string(slave));
  // The slave byte travels as the second of two parameter bytes; the first is always 0.
  const uint8_t r = board_.sendIfPresent(kCmdSlavePIC, 2, {0, slave});
  board_.port().sleepMs(kAfterCommandMs);
  return r;
}

}  // namespace driver
