// Forwarders from the boards' former free functions to the process's unit, for callers not yet
// moved to the unit. They go once every caller reaches the boards through the unit.
#include "driver/unit.h"

namespace driver {

// Forwards each free board function to the matching board object held by the process's unit(),
// resolving unit() afresh on every call and passing arguments and results through unchanged. So a
// caller sees exactly the board method's result code, output values and bus traffic, with no extra
// state or checks of its own. The groups follow the boards: voltage source, high voltage, current,
// high current, AC synthesiser, AC high frequency, matrix, terminals, resistance, time marker, BNC
// socket, capacitance/inductance and the two Pelor bases.
bool VSrcReaches(double value) {
  return unit().vsrc.VSrcReaches(value);
}

uint8_t VSrcSetBaseAddress() {
  return unit().vsrc.VSrcSetBaseAddress();
}

uint8_t VSrcGetInfo(BoardInfo& info) {
  return unit().vsrc.VSrcGetInfo(info);
}

uint8_t VSrcCheckStatus() {
  return unit().vsrc.VSrcCheckStatus();
}

uint8_t VSrcCheckCalFactors() {
  return unit().vsrc.VSrcCheckCalFactors();
}

uint8_t VSrcDisconnect() {
  return unit().vsrc.VSrcDisconnect();
}

uint8_t VSrcSetRange(uint8_t function, uint8_t terminal, uint8_t range) {
  return unit().vsrc.VSrcSetRange(function, terminal, range);
}

uint8_t VSrcSetOutput(double value, double& actual, bool useCal) {
  return unit().vsrc.VSrcSetOutput(value, actual, useCal);
}

uint8_t VSrcSetACFreq(double hz) {
  return unit().vsrc.VSrcSetACFreq(hz);
}

uint8_t VSrcSetPolarity(bool positive) {
  return unit().vsrc.VSrcSetPolarity(positive);
}

uint8_t VSrcGetTemperature(uint8_t source, double& degC) {
  return unit().vsrc.VSrcGetTemperature(source, degC);
}

uint8_t HVSetBaseAddress() {
  return unit().hv.HVSetBaseAddress();
}

uint8_t HVGetInfo(BoardInfo& info) {
  return unit().hv.HVGetInfo(info);
}

uint8_t HVCheckStatus(bool& tripped) {
  return unit().hv.HVCheckStatus(tripped);
}

uint8_t HVDisconnect() {
  return unit().hv.HVDisconnect();
}

uint8_t HVSetRange(uint8_t function, uint8_t range) {
  return unit().hv.HVSetRange(function, range);
}

uint8_t HVSetPolarity(double value) {
  return unit().hv.HVSetPolarity(value);
}

uint8_t HVResetTrip() {
  return unit().hv.HVResetTrip();
}

uint8_t ISetBaseAddress() {
  return unit().current.ISetBaseAddress();
}

uint8_t IGetInfo(BoardInfo& info) {
  return unit().current.IGetInfo(info);
}

uint8_t ICheckStatus(bool& error) {
  return unit().current.ICheckStatus(error);
}

bool IGetOverload() {
  return unit().current.IGetOverload();
}

uint8_t IDisconnect() {
  return unit().current.IDisconnect();
}

uint8_t ISetRange(uint8_t range) {
  return unit().current.ISetRange(range);
}

uint8_t IGetTemperature(double& celsius) {
  return unit().current.IGetTemperature(celsius);
}

uint8_t HISetBaseAddress() {
  return unit().highCurrent.HISetBaseAddress();
}

uint8_t HIGetInfo(BoardInfo& info) {
  return unit().highCurrent.HIGetInfo(info);
}

uint8_t HICheckStatus(bool& error) {
  return unit().highCurrent.HICheckStatus(error);
}

bool HIGetOverload() {
  return unit().highCurrent.HIGetOverload();
}

uint8_t HIDisconnect() {
  return unit().highCurrent.HIDisconnect();
}

uint8_t HISetRange(uint8_t function, uint8_t range) {
  return unit().highCurrent.HISetRange(function, range);
}

uint8_t HISelectAC(bool ac) {
  return unit().highCurrent.HISelectAC(ac);
}

uint8_t HIGetTemperature(double& celsius) {
  return unit().highCurrent.HIGetTemperature(celsius);
}

// The AC synthesiser's own ACDisconnect is handed to the shared base-address routine as the
// board's safe-state step.
uint8_t ACSetBaseAddress() {
  return unit().acSynth.ACSetBaseAddress();
}

uint8_t ACGetInfo(BoardInfo& info) {
  return unit().acSynth.ACGetInfo(info);
}

// Clears waveform 2 and selects function 0, which matches no table row, so the relays go off, the
// slave bits clear and 0 Hz is sent.
uint8_t ACDisconnect() {
  return unit().acSynth.ACDisconnect();
}

// A function missing from the synthesiser's table is not rejected: it gets the off row, as
// function 0 does.
uint8_t ACSetFunction(uint8_t function) {
  return unit().acSynth.ACSetFunction(function);
}

uint8_t ACSetFrequency(double frequency) {
  return unit().acSynth.ACSetFrequency(frequency);
}

double ACGetFrequency() {
  return unit().acSynth.ACGetFrequency();
}

uint8_t ACSetWaveform(int16_t waveform) {
  return unit().acSynth.ACSetWaveform(waveform);
}

// Gives 2 only while waveform 2 is selected, else 1; each ACSetFunction resets it from its row, so
// only functions 3 and 22 leave it at 2.
int16_t ACGetWaveform() {
  return unit().acSynth.ACGetWaveform();
}

// Sends the relay byte built from the stored state (output on and waveform 2 gives 67); it does
// not change that state.
uint8_t ACSetRelays() {
  return unit().acSynth.ACSetRelays();
}

// Sends the slave byte built from the stored slave bits; 64 is always set, so the off state sends
// 64.
uint8_t ACSetSlavePIC() {
  return unit().acSynth.ACSetSlavePIC();
}

// The board's ACHiFreqDisconnect is the safe-state step handed to the base-address routine.
uint8_t ACHiFreqSetBaseAddress() {
  return unit().acHiFreq.ACHiFreqSetBaseAddress();
}

uint8_t ACHiFreqGetInfo(BoardInfo& info) {
  return unit().acHiFreq.ACHiFreqGetInfo(info);
}

// The board has no status flags, so the shared status check runs with an empty set.
uint8_t ACHiFreqCheckStatus() {
  return unit().acHiFreq.ACHiFreqCheckStatus();
}

uint8_t ACHiFreqDisconnect() {
  return unit().acHiFreq.ACHiFreqDisconnect();
}

// A range outside 1..4 is rejected before the presence check, so even an absent board reports the
// error.
uint8_t ACHiFreqSetRange(uint8_t range) {
  return unit().acHiFreq.ACHiFreqSetRange(range);
}

uint8_t ACHiFreqSetFrequency(double frequency) {
  return unit().acHiFreq.ACHiFreqSetFrequency(frequency);
}

// frequency is 0 whenever nothing was read, including when the board is absent.
uint8_t ACHiFreqGetFrequency(double& frequency) {
  return unit().acHiFreq.ACHiFreqGetFrequency(frequency);
}

uint8_t MatSetBaseAddress() {
  return unit().matrix.MatSetBaseAddress();
}

uint8_t MatGetInfo(BoardInfo& info) {
  return unit().matrix.MatGetInfo(info);
}

uint8_t MatCheckStatus() {
  return unit().matrix.MatCheckStatus();
}

uint8_t MatDisconnectAllTerminals() {
  return unit().matrix.MatDisconnectAllTerminals();
}

uint8_t MatDisconnectTerminal(uint8_t termCode) {
  return unit().matrix.MatDisconnectTerminal(termCode);
}

uint8_t MatSetFunction(uint8_t termCode, uint8_t funcCode) {
  return unit().matrix.MatSetFunction(termCode, funcCode);
}

uint8_t MatStopFrequency() {
  return unit().matrix.MatStopFrequency();
}

uint8_t MatSetFrequency(double hz) {
  return unit().matrix.MatSetFrequency(hz);
}

uint8_t MatGetFrequency(double& hz) {
  return unit().matrix.MatGetFrequency(hz);
}

uint8_t MatSetFreqOrPeriod(uint8_t funcCode, double value, double& actual) {
  return unit().matrix.MatSetFreqOrPeriod(funcCode, value, actual);
}

uint8_t TermSetBaseAddress() {
  return unit().term.TermSetBaseAddress();
}

uint8_t TermGetInfo(BoardInfo& info) {
  return unit().term.TermGetInfo(info);
}

uint8_t TermCheckStatus() {
  return unit().term.TermCheckStatus();
}

uint8_t TermDisconnectAllTerminals() {
  return unit().term.TermDisconnectAllTerminals();
}

uint8_t TermDisconnectTerminal(uint8_t termCode) {
  return unit().term.TermDisconnectTerminal(termCode);
}

uint8_t TermSetTerminal(uint8_t termCode, uint8_t funcCode) {
  return unit().term.TermSetTerminal(termCode, funcCode);
}

uint8_t TermSetAttenuation(uint8_t attenuation) {
  return unit().term.TermSetAttenuation(attenuation);
}

uint8_t TermSetLED(uint8_t termCode, uint8_t state) {
  return unit().term.TermSetLED(termCode, state);
}

uint8_t TermConnectDMM(uint8_t termCode) {
  return unit().term.TermConnectDMM(termCode);
}

uint8_t TermConnectDMMCurrent() {
  return unit().term.TermConnectDMMCurrent();
}

uint8_t ResSetBaseAddress() {
  return unit().res.ResSetBaseAddress();
}

uint8_t ResGetInfo(BoardInfo& info) {
  return unit().res.ResGetInfo(info);
}

uint8_t ResCheckStatus() {
  return unit().res.ResCheckStatus();
}

uint8_t ResDisconnect() {
  return unit().res.ResDisconnect();
}

uint8_t ResSetActiveRange(uint8_t function, uint8_t range) {
  return unit().res.ResSetActiveRange(function, range);
}

uint8_t ResSetOutput(uint8_t function, double value, double& actual, bool useCal) {
  return unit().res.ResSetOutput(function, value, actual, useCal);
}

uint8_t ResGetTemperature(double& celsius) {
  return unit().res.ResGetTemperature(celsius);
}

uint8_t TimeSetBaseAddress() {
  return unit().timeMarker.TimeSetBaseAddress();
}

uint8_t TimeGetInfo(BoardInfo& info) {
  return unit().timeMarker.TimeGetInfo(info);
}

// Switches the relay supply on, sends the stop command, settles and switches the supply off again.
uint8_t TimeStop() {
  return unit().timeMarker.TimeStop();
}

// Only functions 30 (frequency) and 31 (period) are accepted. For a period, actual is 1 / the
// frequency read back, e.g. 0.3 s runs at 5 Hz and reports 0.2 s.
uint8_t TimeSetFreqOrPeriod(uint8_t function, double value, double& actual) {
  return unit().timeMarker.TimeSetFreqOrPeriod(function, value, actual);
}

// The count goes out as three bytes, high byte first; a count above the board's maximum is
// rejected with nothing sent.
uint8_t TimeSetCount(uint32_t count) {
  return unit().timeMarker.TimeSetCount(count);
}

uint8_t TimeGetCount(uint32_t& count) {
  return unit().timeMarker.TimeGetCount(count);
}

// The socket has no status to read; this always gives 0.
uint8_t BNCCheckStatus() {
  return unit().bnc.BNCCheckStatus();
}

// Sends no command: it only pulses the relay supply for the settle time and gives 0.
uint8_t BNCDisconnect() {
  return unit().bnc.BNCDisconnect();
}

// Accepts the three amplitude functions and frequency/period; any other gives an invalid-parameter
// code. A valid function clears the stored coupling.
uint8_t BNCSetFunction(uint8_t function) {
  return unit().bnc.BNCSetFunction(function);
}

// Only the five function/range pairs in the board's table are valid; a range for frequency or
// period is invalid for the function.
uint8_t BNCSetRange(uint8_t range) {
  return unit().bnc.BNCSetRange(range);
}

// Coupling 3 is DC and 4 is AC; it is refused unless an amplitude function is selected.
uint8_t BNCSetCoupling(uint8_t coupling) {
  return unit().bnc.BNCSetCoupling(coupling);
}

uint8_t BNCGetCoupling() {
  return unit().bnc.BNCGetCoupling();
}

uint8_t CLSetBaseAddress() {
  return unit().cl.CLSetBaseAddress();
}

uint8_t CLGetInfo(BoardInfo& info) {
  return unit().cl.CLGetInfo(info);
}

uint8_t CLCheckStatus() {
  return unit().cl.CLCheckStatus();
}

uint8_t CLDisconnect() {
  return unit().cl.CLDisconnect();
}

// Picks the smallest standard above the request; a value beyond the largest standard is refused,
// and a request of exactly 0 reports 0.
uint8_t CLSetOutput(uint8_t function, double value, double& actual) {
  return unit().cl.CLSetOutput(function, value, actual);
}

uint8_t PelorFPSetBaseAddress() {
  return unit().pelor.PelorFPSetBaseAddress();
}

uint8_t PelorTMSetBaseAddress() {
  return unit().pelor.PelorTMSetBaseAddress();
}

uint8_t PelorFPCheckStatus() {
  return unit().pelor.PelorFPCheckStatus();
}

uint8_t PelorTMCheckStatus() {
  return unit().pelor.PelorTMCheckStatus();
}

}  // namespace driver
