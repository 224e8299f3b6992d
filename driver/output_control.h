// The terminal operations: functions, ranges, output values with ramping, AC frequency and
// waveform, duty cycle and the free attributes, one record per terminal (DriverState).
//
// A terminal goes from free (function 0) to a selected function with no range; a range can be
// chosen only at zero output; an output needs a range. Terminal 3 is the four-wire pair of 1
// and 2: selecting on one side marks the other "Busy" (254). Every operation answers 11 for a
// terminal code that is not a present terminal. The method frame has already checked that the
// unit runs; start-up, shutdown and the health poll call TerminalsAllOff directly.
#pragma once

#include <cstdint>

namespace driver {

uint8_t TerminalSetFunction(uint8_t termCode, uint8_t funcCode);
uint8_t TerminalGetFunction(uint8_t termCode, uint8_t& funcCode);
uint8_t TerminalOff(uint8_t termCode, bool bDisplayRamping);
uint8_t TerminalsAllOff(bool bDisplayRamping);
uint8_t TerminalShowState(uint8_t termCode, uint8_t state);
uint8_t TerminalSetRange(uint8_t termCode, uint8_t rangeCode);
uint8_t TerminalGetRange(uint8_t termCode, uint8_t& rangeCode);
uint8_t TerminalSetOutput(uint8_t termCode, double fdOutput, bool bUseRamping,
                          bool bDisplayRamping);
uint8_t TerminalGetOutput(uint8_t termCode, double& fdOutput);
uint8_t TerminalSetACFreq(uint8_t termCode, double fdACFreq);
uint8_t TerminalGetACFreq(uint8_t termCode, double& fdACFreq);
uint8_t TerminalSetACWaveform(uint8_t termCode, uint8_t acWaveform);
uint8_t TerminalGetACWaveform(uint8_t termCode, uint8_t& acWaveform);
uint8_t TerminalSetDutyCycle(uint8_t termCode, double fdDuty);
uint8_t TerminalGetDutyCycle(uint8_t termCode, double& fdDuty);
uint8_t TerminalSetAttrib1(uint8_t termCode, double fdAttrib);
uint8_t TerminalGetAttrib1(uint8_t termCode, double& fdAttrib);
uint8_t TerminalSetAttrib2(uint8_t termCode, double fdAttrib);
uint8_t TerminalGetAttrib2(uint8_t termCode, double& fdAttrib);

}  // namespace driver
