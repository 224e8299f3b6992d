#include "panel/app/driver_error_actions.h"

#include <array>

#include "panel/model/function_table.h"

namespace panel {
namespace {

using K = DriverErrorKind;
using S = OutputStage;

// The output stages a row applies to; an empty set matches every function.
using Stages = std::array<OutputStage, 3>;

struct ErrorRow {
  uint8_t firstCode;
  uint8_t lastCode;
  Stages stages;
  DriverErrorKind kind;
  int16_t result;
};

constexpr Stages kAny = {};
constexpr Stages kHighCurrent = {S::HighCurrent};

constexpr ErrorRow kRows[] = {
    {3, 3, kHighCurrent, K::OutputFault, 2},
    {32, 32, kAny, K::EndProgram, 0},
    {33, 41, kAny, K::RestartUnit, 0},
    {43, 53, kAny, K::RestartUnit, 0},
    {42, 42, {S::HighVoltage, S::AmplitudeHighVolts}, K::OutputFault, 5},
    {42, 42, {S::Source, S::LowCurrent, S::HighCurrent}, K::OutputFault, 2},
    {55, 55, {S::LowCurrent}, K::OutputFault, 2},
    {57, 57, kHighCurrent, K::OutputFault, 8},
    {58, 58, kHighCurrent, K::OutputFault, 9},
    {61, 61, kAny, K::OutputFault, 6},
    {62, 62, {S::HighVoltage}, K::OutputFault, 7},
    {72, 72, kHighCurrent, K::OutputFault, 10},
};

bool matches(const Stages& stages, uint8_t function) {
  if (stages[0] == S::None) return true;
  const OutputStage stage = functionFacts(function).stage;
  for (OutputStage s : stages)
    if (s != S::None && s == stage) return true;
  return false;
}

}  // namespace

DriverErrorAction driverErrorAction(uint8_t driverCode, uint8_t panelFunction) {
  for (const ErrorRow& row : kRows) {
    if (driverCode < row.firstCode || driverCode > row.lastCode) continue;
    if (matches(row.stages, panelFunction)) return {row.kind, row.result};
  }
  return {};
}

}  // namespace panel
