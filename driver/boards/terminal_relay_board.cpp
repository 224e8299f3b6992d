#include "driver/boards/terminal_relay_board.h"

#include <string>

#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/relay_supply.h"
#include "driver/error_codes.h"
#include "driver/first_failure.h"

namespace driver {
namespace {

enum TermCommand : uint8_t {
  kCmdSetTerminal = 0,
  kCmdDisconnectTerminal = 16,
  kCmdDisconnectAll = 32,
  kCmdSetAttenuation = 48,
  kCmdSetLED = 112,
};

constexpr uint8_t kNoGroup = 255;
// Terminal 1..10 -> relay group (the Gigahertz Sweep socket has none).
constexpr uint8_t kRelayGroups[] = {0, 1, 2, 6, 5, 7, 4, kNoGroup, 3, 4};

struct FunctionRow {
  uint8_t funcCode;
  uint8_t boardFunction;
};
// Functions not listed use board function 0.
// clang-format off
constexpr FunctionRow kBoardFunctions[] = {
    {1, 0},  {4, 0},
    {2, 1},  {5, 1},
    {3, 2},  {6, 2},
    {7, 3},  {10, 3},
    {13, 4}, {14, 4}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {28, 4},
    {8, 5},  {11, 5},
    {25, 6},
    {26, 7},
    {9, 8},  {12, 8},
    {27, 9},
};
// clang-format on

constexpr uint8_t kTermDmm4 = 5, kTermDmm = 9;
constexpr uint8_t kGroupDmm4 = 5, kGroupDmm = 3;
constexpr uint8_t kFuncDmmVolts = 25, kFuncDmmCurrent = 26;
constexpr uint8_t kHighestAttenuation = 3;
constexpr uint8_t kHighestLedState = 2;
constexpr uint32_t kDmmSettleMs = 100;

}  // namespace

std::optional<uint8_t> TermRelayGroup(uint8_t termCode) {
  if (termCode < 1 || termCode > std::size(kRelayGroups)) return std::nullopt;
  const uint8_t group = kRelayGroups[termCode - 1];
  if (group == kNoGroup) return std::nullopt;
  return group;
}

uint8_t TermBoardFunction(uint8_t funcCode) {
  for (const FunctionRow& f : kBoardFunctions)
    if (f.funcCode == funcCode) return f.boardFunction;
  return 0;
}

uint8_t TerminalRelayBoard::TermSetBaseAddress() {
  return BoardRoutineSetBaseAddress(board_, [this] { return TermDisconnectAllTerminals(); });
}

uint8_t TerminalRelayBoard::TermGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t TerminalRelayBoard::TermCheckStatus() {
  return BoardRoutineCheckStatus(board_, {});
}

uint8_t TerminalRelayBoard::TermDisconnectAllTerminals() {
  return WithRelaySupply(board_.port(), [this] {
    board_.trace("DisconnectAllTerminals", "");
    const uint8_t opened = board_.sendAndSettleAnyway(kCmdDisconnectAll);
    const uint8_t r = TermSetAttenuation(0);
    board_.port().sleepMs(kRelaySettleMs);
    // The safe state is only reached when the terminals really opened.
    return opened != kErrNone ? opened : r;
  });
}

uint8_t TerminalRelayBoard::TermDisconnectTerminal(uint8_t termCode) {
  return WithRelaySupply(board_.port(), [this, termCode] {
    const auto group = TermRelayGroup(termCode);
    if (!group) return uint8_t{kErrInvalidTerminal};
    board_.trace("DisconnectTerminal", std::to_string(*group));
    return board_.settled(board_.sendIfPresent(kCmdDisconnectTerminal, 1, {*group}));
  });
}

uint8_t TerminalRelayBoard::TermSetTerminal(uint8_t termCode, uint8_t funcCode) {
  return WithRelaySupply(board_.port(), [this, termCode, funcCode] {
    const auto group = TermRelayGroup(termCode);
    if (!group) return uint8_t{kErrInvalidTerminal};
    const uint8_t function = TermBoardFunction(funcCode);
    board_.trace("SetTerminal",
                 "Term=" + std::to_string(*group) + ", Func=" + std::to_string(function));
    return board_.settled(board_.sendIfPresent(kCmdSetTerminal, 2, {*group, function}));
  });
}

uint8_t TerminalRelayBoard::TermSetAttenuation(uint8_t attenuation) {
  if (attenuation > kHighestAttenuation) return kErrInvalidParameter;
  return WithRelaySupply(board_.port(), [this, attenuation] {
    board_.trace("SetAttenuation", std::to_string(attenuation));
    return board_.settled(board_.sendIfPresent(kCmdSetAttenuation, 1, {attenuation}));
  });
}

uint8_t TerminalRelayBoard::TermSetLED(uint8_t termCode, uint8_t state) {
  const auto group = TermRelayGroup(termCode);
  if (!group) return kErrInvalidTerminal;
  if (state > kHighestLedState) return kErrInvalidParameter;
  board_.trace("SetLED", "Term=" + std::to_string(*group) + ", State=" + std::to_string(state));
  uint8_t r = board_.sendIfPresent(kCmdSetLED, 2, {*group, state});
  // The DMM socket's lamp follows the four-wire DMM socket's.
  if (*group == kGroupDmm4 && board_.present()) {
    const uint8_t follow = board_.send(kCmdSetLED, 2, {kGroupDmm, state});
    if (r == kErrNone) r = follow;
  }
  if (r == kErrNone) board_.waitReady();
  return r;
}

uint8_t TerminalRelayBoard::TermConnectDMM(uint8_t termCode) {
  // Each connection is made twice so that the relays have surely pulled in; the four-wire
  // DMM socket also needs the DMM socket behind it.
  FirstFailure r;
  r.note(TermSetTerminal(termCode, kFuncDmmVolts));
  board_.port().sleepMs(kDmmSettleMs);
  r.note(TermSetTerminal(termCode, kFuncDmmVolts));
  board_.port().sleepMs(kDmmSettleMs);
  if (termCode == kTermDmm4) {
    r.note(TermSetTerminal(kTermDmm, kFuncDmmVolts));
    board_.port().sleepMs(kDmmSettleMs);
  }
  return r.result();
}

uint8_t TerminalRelayBoard::TermConnectDMMCurrent() {
  const uint8_t r = TermSetTerminal(kTermDmm, kFuncDmmCurrent);
  board_.port().sleepMs(kDmmSettleMs);
  return r;
}

}  // namespace driver
