#include "panel/model/driver_calls.h"

#include <utility>

#include "automation/typed_call.h"
#include "panel/model/driver_dispids.h"

namespace panel {

DriverCalls::~DriverCalls() {
  if (errorSubscription_) driver_.unsubscribe(errorSubscription_);
}

template <class... A>
uint8_t DriverCalls::call(automation::DispId id, A&&... args) {
  auto answer = automation::callAs<uint8_t>(driver_, id, std::forward<A>(args)...);
  lastError_ = answer.error;
  return lastError_ ? kCallFailed : answer.value;
}

template <class T>
uint8_t DriverCalls::get(automation::DispId id, T& value) {
  auto answer = automation::getAs<T>(driver_, id);
  lastError_ = answer.error;
  if (lastError_) return kCallFailed;
  value = answer.value;
  return 0;
}

uint8_t DriverCalls::AboutBox() {
  return call(kDrvAboutBox);
}
uint8_t DriverCalls::GetLocale(uint8_t& locale) {
  return call(kDrvGetLocale, locale);
}
uint8_t DriverCalls::Connect() {
  return call(kDrvConnect);
}
uint8_t DriverCalls::Disconnect() {
  return call(kDrvDisconnect);
}
uint8_t DriverCalls::StartupUnit(bool silent) {
  return call(kDrvStartupUnit, silent);
}
uint8_t DriverCalls::TranslateErrorCode(uint8_t code, std::string& text) {
  return call(kDrvTranslateErrorCode, code, text);
}
uint8_t DriverCalls::FunctionSetDefaultTerminal(uint8_t function, uint8_t terminal) {
  return call(kDrvFunctionSetDefaultTerminal, function, terminal);
}
uint8_t DriverCalls::FunctionGetDefaultTerminal(uint8_t function, uint8_t& terminal) {
  return call(kDrvFunctionGetDefaultTerminal, function, terminal);
}
uint8_t DriverCalls::TerminalGetName(uint8_t terminal, std::string& name) {
  return call(kDrvTerminalGetName, terminal, name);
}
uint8_t DriverCalls::TerminalSetFunction(uint8_t terminal, uint8_t function) {
  return call(kDrvTerminalSetFunction, terminal, function);
}
uint8_t DriverCalls::TerminalOff(uint8_t terminal) {
  return call(kDrvTerminalOff, terminal);
}
uint8_t DriverCalls::TerminalsAllOff() {
  return call(kDrvTerminalsAllOff);
}
uint8_t DriverCalls::TerminalShowState(uint8_t terminal, uint8_t state) {
  return call(kDrvTerminalShowState, terminal, state);
}
uint8_t DriverCalls::TerminalSetRange(uint8_t terminal, uint8_t rangeCode) {
  return call(kDrvTerminalSetRange, terminal, rangeCode);
}
uint8_t DriverCalls::TerminalSetOutput(uint8_t terminal, double value, bool useRamping) {
  return call(kDrvTerminalSetOutput, terminal, value, useRamping);
}
uint8_t DriverCalls::TerminalGetOutput(uint8_t terminal, double& value) {
  return call(kDrvTerminalGetOutput, terminal, value);
}
uint8_t DriverCalls::TerminalSetACFreq(uint8_t terminal, double hz) {
  return call(kDrvTerminalSetACFreq, terminal, hz);
}
uint8_t DriverCalls::TerminalGetACFreq(uint8_t terminal, double& hz) {
  return call(kDrvTerminalGetACFreq, terminal, hz);
}
uint8_t DriverCalls::TerminalSetACWaveform(uint8_t terminal, uint8_t waveform) {
  return call(kDrvTerminalSetACWaveform, terminal, waveform);
}
uint8_t DriverCalls::TerminalSetDutyCycle(uint8_t terminal, double percent) {
  return call(kDrvTerminalSetDutyCycle, terminal, percent);
}
uint8_t DriverCalls::TerminalGetDutyCycle(uint8_t terminal, double& percent) {
  return call(kDrvTerminalGetDutyCycle, terminal, percent);
}
uint8_t DriverCalls::TerminalSetAttrib1(uint8_t terminal, double value) {
  return call(kDrvTerminalSetAttrib1, terminal, value);
}
uint8_t DriverCalls::TerminalGetAttrib1(uint8_t terminal, double& value) {
  return call(kDrvTerminalGetAttrib1, terminal, value);
}
uint8_t DriverCalls::GetTemperature(uint8_t source, double& degC) {
  return call(kDrvGetTemperature, source, degC);
}

bool DriverCalls::GetOverloadErrorState(uint8_t terminal) {
  auto answer = automation::callAs<bool>(driver_, kDrvGetOverloadErrorState, terminal);
  lastError_ = answer.error;
  return answer.value;
}

uint8_t DriverCalls::StartupProgressPct(uint8_t& percent) {
  return get(kDrvStartupProgressPct, percent);
}
uint8_t DriverCalls::CommPort(int16_t& port) {
  return get(kDrvCommPort, port);
}
uint8_t DriverCalls::setCommPort(int16_t port) {
  lastError_ = automation::putAs(driver_, kDrvCommPort, port);
  return lastError_ ? kCallFailed : 0;
}

void DriverCalls::onError(std::function<void(uint8_t code)> handler) {
  if (errorSubscription_) driver_.unsubscribe(errorSubscription_);
  errorSubscription_ = 0;
  if (!handler) return;
  errorSubscription_ = driver_.subscribe(
      [handler = std::move(handler)](const automation::EventInfo& event, automation::Args& args) {
        if (event.id != kDrvEventError || args.empty()) return;
        auto code = args[0].to(automation::VarType::Byte);
        handler(code ? code->asByte() : 0);
      });
}

}  // namespace panel
