#include "driver/function_sequences.h"

#include <algorithm>
#include <array>

#include "driver/boards/ac_high_frequency_board.h"
#include "driver/boards/ac_synthesiser_board.h"
#include "driver/boards/bnc_time_cl_boards.h"
#include "driver/boards/current_boards.h"
#include "driver/boards/high_voltage_board.h"
#include "driver/boards/matrix_board.h"
#include "driver/boards/resistance_board.h"
#include "driver/boards/terminal_relay_board.h"
#include "driver/boards/voltage_source_board.h"
#include "driver/error_codes.h"
#include "driver/first_failure.h"
#include "driver/pauses.h"

namespace driver {
namespace {

constexpr uint8_t kTermTimeMarker = 7;
constexpr uint8_t kTermDmmHigh = 9, kTermDmmLow = 5;

// The release operations, each given the terminal being released.
uint8_t sourceOff(uint8_t) {
  return VSrcDisconnect();
}
uint8_t terminalOff(uint8_t t) {
  return TermDisconnectTerminal(t);
}
uint8_t timeMarkerTerminalOff(uint8_t) {
  return TermDisconnectTerminal(kTermTimeMarker);
}
uint8_t dmmHighOff(uint8_t) {
  return TermDisconnectTerminal(kTermDmmHigh);
}
uint8_t dmmLowOff(uint8_t) {
  return TermDisconnectTerminal(kTermDmmLow);
}
uint8_t attenuatorOff(uint8_t) {
  return TermSetAttenuation(0);
}
uint8_t matrixOff(uint8_t t) {
  return MatDisconnectTerminal(t);
}
uint8_t highVoltageOff(uint8_t) {
  return HVDisconnect();
}
uint8_t synthesiserOff(uint8_t) {
  return ACDisconnect();
}
uint8_t currentOff(uint8_t) {
  return IDisconnect();
}
uint8_t highCurrentOff(uint8_t) {
  return HIDisconnect();
}
uint8_t resistanceOff(uint8_t) {
  return ResDisconnect();
}
uint8_t capacitanceInductanceOff(uint8_t) {
  return CLDisconnect();
}
uint8_t timeMarkerStop(uint8_t) {
  return TimeStop();
}
uint8_t frequencyStop(uint8_t t) {
  return t == kTermTimeMarker ? TimeStop() : MatStopFrequency();
}
uint8_t hiFreqOff(uint8_t) {
  return ACHiFreqDisconnect();
}

struct ReleaseStep {
  uint8_t (*operation)(uint8_t termCode);
  uint32_t pauseMs;  // after the operation
};
// The functions a release sequence serves, and its steps in order; the result is the last
// operation's.
struct ReleaseRow {
  std::array<uint8_t, 5> functions;  // 0 pads
  std::array<ReleaseStep, 6> steps;  // a null operation ends the sequence
};
// clang-format off
const ReleaseRow kReleaseSequences[] = {
    {{1, 2, 29},            {{{sourceOff, 100}, {terminalOff, 50}, {attenuatorOff, 0}}}},
    {{3, 6},                {{{sourceOff, 1000}, {terminalOff, 100}, {highVoltageOff, 50}, {synthesiserOff, 50}}}},
    {{4, 5},                {{{sourceOff, 100}, {terminalOff, 50}, {synthesiserOff, 50}, {attenuatorOff, 0}}}},
    {{7},                   {{{sourceOff, 100}, {terminalOff, 100}, {currentOff, 100}, {matrixOff, 100}}}},
    {{8, 9},                {{{sourceOff, 500}, {terminalOff, 100}, {highCurrentOff, 100}}}},
    {{10},                  {{{sourceOff, 100}, {terminalOff, 100}, {synthesiserOff, 50}, {currentOff, 100}, {matrixOff, 100}}}},
    {{11, 12},              {{{sourceOff, 500}, {terminalOff, 100}, {highCurrentOff, 100}, {synthesiserOff, 50}}}},
    {{13, 14, 15, 16, 28},  {{{terminalOff, 100}, {resistanceOff, 100}, {matrixOff, 100}}}},
    {{17, 18},              {{{terminalOff, 100}, {capacitanceInductanceOff, 100}, {matrixOff, 100}}}},
    {{19, 20, 30, 31},      {{{terminalOff, 100}, {frequencyStop, 150}}}},
    {{21, 23},              {{{timeMarkerTerminalOff, 100}, {sourceOff, 100}, {timeMarkerStop, 100}}}},
    {{22},                  {{{timeMarkerTerminalOff, 100}, {sourceOff, 1000}, {timeMarkerStop, 100}, {highVoltageOff, 50}, {synthesiserOff, 50}}}},
    {{24},                  {}},
    {{25, 26},              {{{dmmHighOff, 0}, {dmmLowOff, 0}}}},
    {{27},                  {{{sourceOff, 100}, {terminalOff, 50}, {matrixOff, 100}}}},
    {{32},                  {{{sourceOff, 100}, {hiFreqOff, 0}}}},
};
// clang-format on

void followAcFrequency() {
  VSrcSetACFreq(ACGetFrequency());
}

}  // namespace

uint8_t RunSelectionSequence(uint8_t t, uint8_t f) {
  FirstFailure r;
  switch (f) {
    case 1:
    case 2:
    case 21:
    case 23:
    case 29:
      VSrcSetACFreq(0);
      break;
    case 3:
    case 22:
      r.note(ACSetFunction(3));
      SleepMs(50);
      VSrcSetACFreq(0);
      break;
    case 4:
    case 5:
    case 6:
      r.note(ACSetFunction(f));
      SleepMs(50);
      followAcFrequency();
      break;
    case 7:
    case 27:
      r.note(MatSetFunction(t, f));
      SleepMs(100);
      VSrcSetACFreq(0);
      break;
    case 8:
    case 9:
      r.note(HISelectAC(false));
      SleepMs(100);
      VSrcSetACFreq(0);
      break;
    case 10:
      r.note(MatSetFunction(t, 10));
      SleepMs(100);
      r.note(ACSetFunction(10));
      SleepMs(50);
      followAcFrequency();
      break;
    case 11:
    case 12:
      r.note(HISelectAC(true));
      SleepMs(100);
      r.note(ACSetFunction(f));
      SleepMs(100);
      followAcFrequency();
      break;
    case 13:
    case 14:
    case 15:
    case 17:
    case 18:
      r.note(MatSetFunction(t, f));
      SleepMs(100);
      break;
    case 16:
    case 28:
      r.note(MatSetFunction(t, 16));
      SleepMs(100);
      break;
    case 25:
      r.note(TermConnectDMM(t));
      break;
    case 26:
      r.note(TermConnectDMMCurrent());
      break;
    default:  // 19, 20, 24, 30, 31, 32: nothing to route
      break;
  }
  return r.result();
}

uint8_t RunReleaseSequence(uint8_t t, uint8_t f) {
  for (const ReleaseRow& row : kReleaseSequences) {
    if (std::find(row.functions.begin(), row.functions.end(), f) == row.functions.end()) continue;
    uint8_t result = kErrNone;
    for (const ReleaseStep& step : row.steps) {
      if (!step.operation) break;
      result = step.operation(t);
      if (step.pauseMs) SleepMs(step.pauseMs);
    }
    return result;
  }
  return kErrInvalidFunction;
}

}  // namespace driver
