/*
 * Drives the matrix board. A terminal code 1..3 becomes one or two (matrix group, matrix function)
 * pairs from a routing table. Each pair is sent as its own command inside WithRelaySupply, and
 * FirstFailure keeps the first error across them. The frequency functions run without the relay
 * supply. A frequency or period is encoded as a decimal float, sent, and then read back, so the
 * caller gets what the board reports it makes.
 */
#include "driver/boards/matrix_board.h"

#include <string>
#include <vector>

#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/byte_codecs.h"
#include "driver/boards/relay_supply.h"
#include "driver/error_codes.h"
#include "driver/first_failure.h"

namespace driver {
namespace {

enum MatCommand : uint8_t {
  kCmdSetFunction = 0,
  kCmdDisconnectTerminal = 16,
  kCmdDisconnectAll = 32,
  kCmdSetFrequency = 48,
  kCmdGetFrequency = 49,
  kCmdStopFrequency = 64,
};

constexpr uint8_t kNone = 255;

struct RoutingRow {
  uint8_t functions[2];
  uint8_t main;     // terminal 1, group 0
  uint8_t aux;      // terminal 2, group 1
  uint8_t pairAux;  // terminal 3: group 1 after group 0 (kNone: group 0 only)
};
// Terminal 3 routes group 0 as terminal 1 does.
// clang-format off
constexpr RoutingRow kRouting[] = {
    // functions  main  aux    pair aux
    {{7, 10},     3,    3,     kNone},
    {{13, 15},    6,    6,     kNone},
    {{14, 16},    7,    8,     8},
    {{17, 18},    4,    4,     4},
    {{27, 27},    0,    kNone, 2},
};
// clang-format on
constexpr RoutingRow kNoRouting = {{0, 0}, kNone, kNone, kNone};

constexpr uint8_t kFuncFrequency = 19, kFuncPeriod = 20;
constexpr double kPeriodFallbackHz = 10;

struct Pair {
  uint8_t group;
  uint8_t function;
};

// A function that is not in the table falls back to a row of kNone. The terminal is then routed to
// no connection rather than refused.
const RoutingRow& routingFor(uint8_t funcCode) {
  for (const RoutingRow& r : kRouting)
    if (r.functions[0] == funcCode || r.functions[1] == funcCode) return r;
  return kNoRouting;
}

// Example: terminal 3 with function 14 gives (0, 7) then (1, 8). With function 7, pairAux is
// kNone, so only (0, 3). Terminal codes outside 1..3 give an empty list, which the callers refuse
// with kErrInvalidTerminal.
std::vector<Pair> pairsFor(uint8_t termCode, uint8_t funcCode) {
  const RoutingRow& r = routingFor(funcCode);
  switch (termCode) {
    case 1:
      return {{0, r.main}};
    case 2:
      return {{1, r.aux}};
    case 3:
      if (r.pairAux == kNone) return {{0, r.main}};
      return {{0, r.main}, {1, r.pairAux}};
    default:
      return {};
  }
}

// Terminal 3 opens both groups, group 0 first.
std::vector<uint8_t> groupsFor(uint8_t termCode) {
  switch (termCode) {
    case 1:
      return {0};
    case 2:
      return {1};
    case 3:
      return {0, 1};
    default:
      return {};
  }
}

}  // namespace

uint8_t MatrixBoard::MatSetBaseAddress() {
  return BoardRoutineSetBaseAddress(board_, [this] { return MatDisconnectAllTerminals(); });
}

uint8_t MatrixBoard::MatGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t MatrixBoard::MatCheckStatus() {
  return BoardRoutineCheckStatus(board_, {});
}

uint8_t MatrixBoard::MatDisconnectAllTerminals() {
  return WithRelaySupply(board_.port(), [this] {
    board_.trace("DisconnectAllTerminals", "");
    return board_.sendAndSettleAnyway(kCmdDisconnectAll);
  });
}

uint8_t MatrixBoard::MatDisconnectTerminal(uint8_t termCode) {
  return WithRelaySupply(board_.port(), [this, termCode] {
    const std::vector<uint8_t> groups = groupsFor(termCode);
    if (groups.empty()) return uint8_t{kErrInvalidTerminal};
    FirstFailure r;
    for (uint8_t group : groups) {
      board_.trace("DisconnectTerminal", std::to_string(group));
      // A group that failed to open is not hidden by the next one.
      r.note(board_.sendIfPresent(kCmdDisconnectTerminal, 1, {group}));
    }
    return board_.settled(r.result());
  });
}

uint8_t MatrixBoard::MatSetFunction(uint8_t termCode, uint8_t funcCode) {
  return WithRelaySupply(board_.port(), [this, termCode, funcCode] {
    const std::vector<Pair> pairs = pairsFor(termCode, funcCode);
    if (pairs.empty()) return uint8_t{kErrInvalidTerminal};
    // As in MatDisconnectTerminal, every pair is sent, and a later pair's result does not hide an
    // earlier failure.
    FirstFailure r;
    for (const Pair& p : pairs) {
      board_.trace("SetFunction",
                   "Term=" + std::to_string(p.group) + ", Func=" + std::to_string(p.function));
      r.note(board_.sendIfPresent(kCmdSetFunction, 2, {p.group, p.function}));
    }
    return board_.settled(r.result());
  });
}

uint8_t MatrixBoard::MatStopFrequency() {
  return board_.sendIfPresent(kCmdStopFrequency);
}

uint8_t MatrixBoard::MatSetFrequency(double hz) {
  // Example: 1000 Hz goes out as 0, 0, 3, 232.
  const Bytes4 f = EncodeDecFloat(hz);
  return board_.sendIfPresent(kCmdSetFrequency, 4, {f[0], f[1], f[2], f[3]});
}

uint8_t MatrixBoard::MatGetFrequency(double& hz) {
  BoardBytes results{};
  uint8_t r = kErrNone;
  if (board_.present()) {
    r = board_.send(kCmdGetFrequency);
    if (r == kErrNone) r = board_.readResults(4, results);
    // A failed send or read zeroes the bytes, so hz decodes to 0 rather than from partial data.
    if (r != kErrNone) results = {};
  }
  // The board counts the decimals of its report in the exponent byte, with bit 7 clear.
  hz = DecodeDecimalCount({results[0], results[1], results[2], results[3]});
  return r;
}

uint8_t MatrixBoard::MatSetFreqOrPeriod(uint8_t funcCode, double value, double& actual) {
  if (funcCode == kFuncFrequency) {
    const uint8_t r = MatSetFrequency(value);
    // A failed set returns before any read and leaves actual untouched, unlike the period path.
    if (r != kErrNone) return r;
    return MatGetFrequency(actual);
  }
  if (funcCode != kFuncPeriod) return kErrFunctionIncompatible;
  // A period of 0.1 s asks for 10 Hz. A period of 0 or below, or NaN, falls back to 10 Hz.
  double hz = value > 0 ? 1 / value : kPeriodFallbackHz;
  uint8_t r = MatSetFrequency(hz);
  if (r == kErrNone) r = MatGetFrequency(hz);
  // actual is the period of the reported frequency: a report of 8 Hz gives 0.125 s. A report of 0
  // gives 0 instead of a division by zero. If the set failed, hz still holds the requested
  // frequency, so actual is the requested period.
  actual = hz != 0 ? 1 / hz : 0;
  return r;
}

}  // namespace driver
