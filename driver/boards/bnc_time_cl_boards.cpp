/*
 * Implements three boards that share this file's tables. The time-marker board sets a frequency
 * directly or picks a standard frequency for a period, and holds a 24-bit count. The BNC socket
 * chooses a function, then a range path and coupling, sending its commands through the separate
 * access paths_. The capacitance/inductance board switches in the standard nearest above the
 * request and reports its nominal value plus a stored correction. Calls that switch relays keep
 * the relay supply on only for their own duration.
 */
#include "driver/boards/bnc_time_cl_boards.h"

#include <cmath>
#include <string>

#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/byte_codecs.h"
#include "driver/boards/relay_supply.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

constexpr uint8_t kFuncCapacitance = 17, kFuncInductance = 18;
constexpr uint8_t kFuncAmplitude = 21, kFuncAmplitudeHighVolts = 22, kFuncAmplitude50Ohm = 23;
constexpr uint8_t kFuncFrequency = 30, kFuncPeriod = 31;
constexpr uint8_t kCouplingDc = 3, kCouplingAc = 4;

enum TimeCommand : uint8_t {
  kCmdSetFrequency = 0,
  kCmdGetFrequency = 1,
  kCmdSetCount = 16,
  kCmdGetCount = 17,
  kCmdStop = 48,
  kCmdAmpDirect = 80,
  kCmdAmpTimes2 = 81,
  kCmdAmpTimes25Atten = 82,
  kCmdCouplingDc = 96,
  kCmdCouplingAc = 97,
};
enum ClCommand : uint8_t {
  kCmdCapacitance = 0,
  kCmdInductance = 16,
  kCmdClDisconnect = 48,
};

// The standard frequencies a period is made with: the first row whose period the request
// exceeds; a shorter request gets no output at all (0 Hz).
struct PeriodRow {
  double above;  // seconds
  double hz;
};
// clang-format off
constexpr PeriodRow kPeriods[] = {
    {9.9, 0.1},          {4.9, 0.2},          {1.9, 0.5},
    {0.9, 1},            {0.49, 2},           {0.19, 5},
    {0.09, 10},          {0.049, 20},         {0.019, 50},
    {0.009, 100},        {0.0049, 200},       {0.0019, 500},
    {0.0009, 1e3},       {0.00049, 2e3},      {0.00019, 5e3},
    {0.00009, 10e3},     {0.000049, 20e3},    {0.000019, 50e3},
    {0.000009, 100e3},   {0.0000049, 200e3},  {0.0000019, 500e3},
    {0.0000009, 1e6},    {0.00000049, 2e6},   {0.00000019, 5e6},
    {0.00000009, 10e6},  {0.000000049, 20e6}, {0.000000019, 50e6},
    {0.000000009, 100e6},
};
// clang-format on

double periodFrequency(double seconds) {
  // Takes the first row whose threshold the request exceeds; for example 0.3 s passes 9.9 to 0.49
  // and stops at 0.19, giving 5 Hz.
  for (const PeriodRow& row : kPeriods)
    if (seconds > row.above) return row.hz;
  return 0;
}

// Maps a selected function and range to the time-marker command that routes the amplitude, with
// the name used in its trace.
struct AmplitudePath {
  uint8_t function;
  uint8_t range;
  const char* method;  // after "8x8:BNC-"
  uint8_t command;
};
// clang-format off
constexpr AmplitudePath kPaths[] = {
    {kFuncAmplitude,          1, "FuncAmpsTimes25Atten", kCmdAmpTimes25Atten},
    {kFuncAmplitude,          2, "FuncAmpTimes2",        kCmdAmpTimes2},
    {kFuncAmplitudeHighVolts, 1, "FuncAmpDirect",        kCmdAmpDirect},
    {kFuncAmplitude50Ohm,     1, "FuncAmpsTimes25Atten", kCmdAmpTimes25Atten},
    {kFuncAmplitude50Ohm,     2, "FuncAmpTimes2",        kCmdAmpTimes2},
};
// clang-format on

// A standard is chosen when the request lies below `below`; its correction has the row's index.
struct StandardRow {
  double below;
  uint8_t code;
  double nominal;
};
// clang-format off
constexpr StandardRow kCapacitors[ClBoard::kCapCorrections] = {
    {1.1e-10, 0,  0},
    {1.1e-9,  16, 1e-9},
    {1.1e-8,  32, 10e-9},
    {1.1e-7,  48, 100e-9},
    {1.1e-6,  64, 1e-6},
    {1.1e-5,  80, 10e-6},
    {1.1e-4,  96, 100e-6},
};
// The inductors step 1, 1.9, 5, not 1, 2, 5.
constexpr StandardRow kInductors[ClBoard::kIndCorrections] = {
    {0.00011, 0,   0},
    {0.0011,  16,  1e-3},
    {0.0021,  32,  1.9e-3},
    {0.0055,  48,  5e-3},
    {0.011,   64,  10e-3},
    {0.021,   80,  19e-3},
    {0.055,   96,  50e-3},
    {0.11,    112, 100e-3},
    {0.21,    128, 190e-3},
    {0.55,    144, 500e-3},
    {1.1,     160, 1},
    {11,      176, 10},
};
// clang-format on

// The row index of the standard for `value`, or -1 beyond the largest.
template <size_t N>
int standardFor(const StandardRow (&rows)[N], double value) {
  // Returns the first standard whose bound exceeds the value; for example 4.7e-9 F gives index 2,
  // the 10 nF standard with code 32.
  for (size_t i = 0; i < N; ++i)
    if (value < rows[i].below) return static_cast<int>(i);
  return -1;
}

}  // namespace

// ---- time-marker board ------------------------------------------------------------------------

uint8_t TimeMarkerBoard::TimeSetBaseAddress() {
  // TimeStop is the safe state handed to the shared base-address routine.
  return BoardRoutineSetBaseAddress(board_, [this] { return TimeStop(); });
}

uint8_t TimeMarkerBoard::TimeGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t TimeMarkerBoard::TimeStop() {
  BoardPort& port = board_.port();
  port.setRelaySupply(true);
  // The stop is settled with the relay supply on; nothing is sent to an absent board.
  board_.settled(board_.sendIfPresent(kCmdStop));
  port.setRelaySupply(false);
  return kErrNone;
}

uint8_t TimeMarkerBoard::TimeSetFreqOrPeriod(uint8_t function, double value, double& actual) {
  // The function is checked before the value, so a bad function wins over a non-finite value.
  if (function != kFuncFrequency && function != kFuncPeriod) return kErrFunctionIncompatible;
  if (!std::isfinite(value)) return kErrInvalidParameter;
  if (function == kFuncFrequency) {
    const uint8_t r = TimeSetFrequency(value);
    if (r != kErrNone) return r;
    // Actual is the frequency read back from the board, 0 when it is absent.
    return TimeGetFrequency(actual);
  }
  // Periods shorter than the last threshold map to 0 Hz, so 0 Hz is sent and actual reports 0.
  double hz = periodFrequency(value);
  uint8_t r = TimeSetFrequency(hz);
  if (r == kErrNone) r = TimeGetFrequency(hz);
  // Avoids dividing by zero when no frequency was produced or read.
  actual = hz != 0 ? 1 / hz : 0;
  return r;
}

uint8_t TimeMarkerBoard::TimeSetFrequency(double hz) {
  return board_.sendIfPresent(kCmdSetFrequency, 4, EncodeDecFloat(hz));
}

uint8_t TimeMarkerBoard::TimeGetFrequency(double& hz) {
  hz = 0;
  if (!board_.present()) return kErrNone;
  uint8_t r = board_.send(kCmdGetFrequency);
  if (r != kErrNone) return r;
  BoardBytes results{};
  r = board_.readResults(4, results);
  if (r == kErrNone) hz = DecodeDecFloat(results);
  return r;
}

uint8_t TimeMarkerBoard::TimeSetCount(uint32_t count) {
  // For example 70000 goes out as bytes 1, 17, 112.
  if (count > kTimeCountMax) return kErrInvalidParameter;
  return board_.sendIfPresent(kCmdSetCount, 3,
                              {static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 8),
                               static_cast<uint8_t>(count)});
}

uint8_t TimeMarkerBoard::TimeGetCount(uint32_t& count) {
  count = 0;
  if (!board_.present()) return kErrNone;
  uint8_t r = board_.send(kCmdGetCount);
  if (r != kErrNone) return r;
  BoardBytes results{};
  r = board_.readResults(3, results);
  // Reassembles the three result bytes high first, the order TimeSetCount sends them in.
  if (r == kErrNone) count = results[0] * 65536u + results[1] * 256u + results[2];
  return r;
}

// ---- BNC amplitude socket ---------------------------------------------------------------------

uint8_t BncBoard::BNCCheckStatus() {
  return kErrNone;
}

uint8_t BncBoard::BNCDisconnect() {
  board_.traceOperation("BNC - Disconnect", "");
  BoardPort& port = board_.port();
  port.setRelaySupply(true);
  port.sleepMs(kSettleMs);
  port.setRelaySupply(false);
  return kErrNone;
}

bool BncBoard::amplitudeChosen() const {
  // The three amplitude functions are numbered 21 to 23 in a row, so a range test covers them.
  return function_ >= kFuncAmplitude && function_ <= kFuncAmplitude50Ohm;
}

uint8_t BncBoard::BNCSetFunction(uint8_t function) {
  BoardPort& port = board_.port();
  port.setRelaySupply(true);
  board_.traceOperation("BNC - SetFunction", std::to_string(function));
  switch (function) {
    case kFuncAmplitude:
    case kFuncAmplitudeHighVolts:
    case kFuncAmplitude50Ohm:
      function_ = function;
      break;
    case kFuncFrequency:
    case kFuncPeriod:
      function_ = function;
      // Only frequency and period wait for the path board and settle; the amplitude functions
      // switch nothing until a range is chosen.
      paths_.waitReady();
      port.sleepMs(kSettleMs);
      break;
    default:
      port.setRelaySupply(false);
      return kErrInvalidParameter;
  }
  // A new function forgets the coupling, so BNCSetRange must set it again.
  coupling_ = 0;
  port.setRelaySupply(false);
  return kErrNone;
}

uint8_t BncBoard::BNCSetRange(uint8_t range) {
  board_.traceOperation("BNC - SetRange", std::to_string(range));
  const AmplitudePath* path = nullptr;
  for (const AmplitudePath& p : kPaths)
    if (p.function == function_ && p.range == range) path = &p;
  if (!path) return kErrInvalidForFunction;
  board_.trace(path->method, "");
  if (const uint8_t r = paths_.sendIfPresent(path->command); r != kErrNone) return r;
  // Every range starts AC coupled.
  if (const uint8_t r = BNCSetCoupling(kCouplingAc); r != kErrNone) return r;
  // Waits for the path board and settles only after both the path and the coupling commands
  // succeeded.
  paths_.waitReady();
  board_.port().sleepMs(kSettleMs);
  return kErrNone;
}

uint8_t BncBoard::BNCSetCoupling(uint8_t coupling) {
  // Frequency and period have no coupling, so only the amplitude functions 21 to 23 pass.
  if (!amplitudeChosen()) return kErrInvalidForFunction;
  uint8_t r = kErrNone;
  if (coupling == kCouplingDc) {
    board_.trace("AmpDC", "");
    r = paths_.sendIfPresent(kCmdCouplingDc);
  } else if (coupling == kCouplingAc) {
    board_.trace("AmpAC", "");
    r = paths_.sendIfPresent(kCmdCouplingAc);
  } else {
    return kErrInvalidParameter;
  }
  // Kept even when the command failed: the board may have switched before the failure.
  coupling_ = coupling;
  // On failure the wait and pause are skipped, but the coupling stored above remains.
  if (r != kErrNone) return r;
  paths_.waitReady();
  board_.port().sleepMs(kSettleMs);
  return kErrNone;
}

// ---- capacitance/inductance board -------------------------------------------------------------

uint8_t ClBoard::CLSetBaseAddress() {
  return BoardRoutineSetBaseAddress(board_, [this] { return CLDisconnect(); });
}

uint8_t ClBoard::CLGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t ClBoard::CLCheckStatus() {
  return BoardRoutineCheckStatus(board_, {});
}

uint8_t ClBoard::CLDisconnect() {
  // The disconnect runs inside WithRelaySupply, which keeps the supply on only for the call.
  return WithRelaySupply(board_.port(), [this] {
    board_.trace("Disconnect", "");
    return board_.sendWaitAndSettle(kCmdClDisconnect);
  });
}

uint8_t ClBoard::CLSetOutput(uint8_t function, double value, double& actual, bool useCal) {
  if (!std::isfinite(value)) return kErrInvalidParameter;
  return WithRelaySupply(board_.port(), [&] {
    const bool capacitance = function == kFuncCapacitance;
    // A function other than 17 or 18 is refused inside the supply window, before any command is
    // sent.
    if (!capacitance && function != kFuncInductance) return uint8_t{kErrInvalidFunction};
    const int i = capacitance ? standardFor(kCapacitors, value) : standardFor(kInductors, value);
    if (i < 0) return uint8_t{kErrInvalidOutputValue};
    const StandardRow& row = capacitance ? kCapacitors[i] : kInductors[i];
    // The correction is taken from the same index as the chosen standard, so the correction arrays
    // must match the table rows.
    const double correction = capacitance ? cap_[i] : ind_[i];
    // A request of exactly zero reports zero, although the smallest standard (and with it its
    // correction) is switched in: the output is then at zero, and a range change, which needs
    // a zero output, stays possible.
    if (value == 0)
      actual = 0;
    else
      actual = useCal ? row.nominal + correction : row.nominal;
    // The trace shows the standard's code, e.g. 32 for the 10 nF capacitor.
    board_.trace(capacitance ? "OutputCapacitance" : "OutputInductance", std::to_string(row.code));
    // Settles after the send so the standard has switched before the relay supply goes off.
    return board_.settled(
        board_.sendIfPresent(capacitance ? kCmdCapacitance : kCmdInductance, 1, {row.code}));
  });
}

uint8_t ClBoard::CLSetCapCorrection(uint8_t index, double value) {
  // Indices run from 0 below the table size; non-finite corrections are refused so actual stays a
  // number.
  if (index >= kCapCorrections || !std::isfinite(value)) return kErrInvalidParameter;
  cap_[index] = value;
  return kErrNone;
}

uint8_t ClBoard::CLSetIndCorrection(uint8_t index, double value) {
  if (index >= kIndCorrections || !std::isfinite(value)) return kErrInvalidParameter;
  ind_[index] = value;
  return kErrNone;
}

}  // namespace driver
