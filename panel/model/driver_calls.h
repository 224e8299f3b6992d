// Late-bound calls to the driver control: every member the panel uses, invoked by DISPID
// (driver_dispids.h) with by-reference arguments, answered with the driver's one-byte result.
// A call that fails as a call (unknown member, wrong arguments: an automation error rather than
// a result) answers kCallFailed and leaves the automation error in lastCallError().
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "automation/dispatch.h"

namespace panel {

// Not a driver code: the call itself did not go through.
inline constexpr uint8_t kCallFailed = 255;

class DriverCalls {
 public:
  explicit DriverCalls(automation::Dispatch& driver) : driver_(driver) {}
  ~DriverCalls();
  DriverCalls(const DriverCalls&) = delete;
  DriverCalls& operator=(const DriverCalls&) = delete;

  automation::Dispatch& control() { return driver_; }
  const automation::Error& lastCallError() const { return lastError_; }

  uint8_t AboutBox();
  uint8_t GetLocale(uint8_t& locale);
  uint8_t Connect();
  uint8_t Disconnect();
  uint8_t StartupUnit(bool silent);
  uint8_t TranslateErrorCode(uint8_t code, std::string& text);
  uint8_t FunctionSetDefaultTerminal(uint8_t function, uint8_t terminal);
  uint8_t FunctionGetDefaultTerminal(uint8_t function, uint8_t& terminal);
  uint8_t TerminalGetName(uint8_t terminal, std::string& name);
  uint8_t TerminalSetFunction(uint8_t terminal, uint8_t function);
  // The ramping display keeps the driver's default.
  uint8_t TerminalOff(uint8_t terminal);
  uint8_t TerminalsAllOff();
  uint8_t TerminalShowState(uint8_t terminal, uint8_t state);
  uint8_t TerminalSetRange(uint8_t terminal, uint8_t rangeCode);
  uint8_t TerminalSetOutput(uint8_t terminal, double value, bool useRamping);
  uint8_t TerminalGetOutput(uint8_t terminal, double& value);
  uint8_t TerminalSetACFreq(uint8_t terminal, double hz);
  uint8_t TerminalGetACFreq(uint8_t terminal, double& hz);
  uint8_t TerminalSetACWaveform(uint8_t terminal, uint8_t waveform);
  uint8_t TerminalSetDutyCycle(uint8_t terminal, double percent);
  uint8_t TerminalGetDutyCycle(uint8_t terminal, double& percent);
  uint8_t TerminalSetAttrib1(uint8_t terminal, double value);
  uint8_t TerminalGetAttrib1(uint8_t terminal, double& value);
  uint8_t GetTemperature(uint8_t source, double& degC);
  // False also when the call fails.
  bool GetOverloadErrorState(uint8_t terminal);

  // Properties; kCallFailed when the property cannot be read or written.
  uint8_t StartupProgressPct(uint8_t& percent);
  uint8_t CommPort(int16_t& port);
  uint8_t setCommPort(int16_t port);

  // The driver's Error(ErrCode) event, for as long as this object lives.
  void onError(std::function<void(uint8_t code)> handler);

 private:
  // The driver's result byte, or kCallFailed with the call's failure kept. Non-const lvalue
  // arguments take what the driver wrote back, unless the call failed.
  template <class... A>
  uint8_t call(automation::DispId id, A&&... args);
  // A property's value into `value`: 0, or kCallFailed (and `value` untouched).
  template <class T>
  uint8_t get(automation::DispId id, T& value);

  automation::Dispatch& driver_;
  automation::Error lastError_;
  uint64_t errorSubscription_ = 0;
};

}  // namespace panel
