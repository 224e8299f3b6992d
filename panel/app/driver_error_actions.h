// What the main panel does with the driver's Error event, by driver code and the output stage of
// the present panel function (its row of function_table.h; first matching row wins; "any"
// matches every function):
//
//   driver code        output stages                             action
//   3                  HighCurrent (8, 9, 11, 12)                output fault, result 2
//   32                 any                                       "Comms lost": the program ends
//   33 .. 41, 43 .. 53 any                                       restart the unit
//   42                 HighVoltage, AmplitudeHighVolts           output fault, result 5
//                      (3, 6, 22)
//   42                 Source, LowCurrent, HighCurrent           output fault, result 2
//                      (1, 2, 4, 5, 7 .. 12, 21, 23, 32)
//   55                 LowCurrent (7, 10)                        output fault, result 2
//   57                 HighCurrent                               output fault, result 8
//   58                 HighCurrent                               output fault, result 9
//   61                 any                                       output fault, result 6
//   62                 HighVoltage (3, 6)                        output fault, result 7
//   72                 HighCurrent                               output fault, result 10
//   any other code, or the function does not match               nothing
#pragma once

#include <cstdint>

namespace panel {

enum class DriverErrorKind { Ignore, OutputFault, EndProgram, RestartUnit };

struct DriverErrorAction {
  DriverErrorKind kind = DriverErrorKind::Ignore;
  int16_t result = 0;  // the panel's result code shown for an output fault
  bool operator==(const DriverErrorAction&) const = default;
};

DriverErrorAction driverErrorAction(uint8_t driverCode, uint8_t panelFunction);

}  // namespace panel
