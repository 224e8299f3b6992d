#include "panel/app/driver_error_actions.h"

#include <array>

namespace panel {
namespace {

using K = DriverErrorKind;

struct FunctionSpan {
  uint8_t first;
  uint8_t last;
};

// Unused spans are {0, 0}; a row without any span matches every function.
using Functions = std::array<FunctionSpan, 6>;

struct ErrorRow {
  uint8_t firstCode;
  uint8_t lastCode;
  Functions functions;
  DriverErrorKind kind;
  int16_t result;
};

constexpr Functions kAny = {};
constexpr Functions kHighCurrent = {{{8, 9}, {11, 12}}};

constexpr ErrorRow kRows[] = {
    {3, 3, kHighCurrent, K::OutputFault, 2},
    {32, 32, kAny, K::EndProgram, 0},
    {33, 41, kAny, K::RestartUnit, 0},
    {43, 53, kAny, K::RestartUnit, 0},
    {42, 42, {{{3, 3}, {6, 6}, {22, 22}}}, K::OutputFault, 5},
    {42, 42, {{{1, 2}, {4, 5}, {7, 12}, {21, 21}, {23, 23}, {32, 32}}}, K::OutputFault, 2},
    {55, 55, {{{7, 7}, {10, 10}}}, K::OutputFault, 2},
    {57, 57, kHighCurrent, K::OutputFault, 8},
    {58, 58, kHighCurrent, K::OutputFault, 9},
    {61, 61, kAny, K::OutputFault, 6},
    {62, 62, {{{3, 3}, {6, 6}}}, K::OutputFault, 7},
    {72, 72, kHighCurrent, K::OutputFault, 10},
};

bool matches(const Functions& spans, uint8_t function) {
  if (spans[0].first == 0) return true;
  for (const FunctionSpan& s : spans)
    if (s.first != 0 && function >= s.first && function <= s.last) return true;
  return false;
}

}  // namespace

DriverErrorAction driverErrorAction(uint8_t driverCode, uint8_t panelFunction) {
  for (const ErrorRow& row : kRows) {
    if (driverCode < row.firstCode || driverCode > row.lastCode) continue;
    if (matches(row.functions, panelFunction)) return {row.kind, row.result};
  }
  return {};
}

}  // namespace panel
