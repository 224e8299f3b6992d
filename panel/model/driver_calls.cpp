#include "panel/model/driver_calls.h"

#include "panel/model/driver_dispids.h"

namespace panel {
namespace {

using automation::Args;
using automation::Variant;
using automation::VarType;

Variant byteArg(uint8_t v) {
  return Variant(v);
}

uint8_t asByte(const Variant& v, uint8_t fallback) {
  auto b = v.to(VarType::Byte);
  return b ? b->asByte() : fallback;
}

double asDouble(const Variant& v, double fallback) {
  auto d = v.to(VarType::R8);
  return d ? d->asR8() : fallback;
}

std::string asText(const Variant& v, const std::string& fallback) {
  auto s = v.to(VarType::Str);
  return s ? s->asStr() : fallback;
}

}  // namespace

DriverCalls::~DriverCalls() {
  if (errorSubscription_) driver_.unsubscribe(errorSubscription_);
}

uint8_t DriverCalls::call(automation::DispId id, Args& args) {
  Variant result;
  lastError_ = driver_.call(id, args, &result);
  if (lastError_) return kCallFailed;
  auto code = result.to(VarType::Byte);
  if (!code) {
    lastError_ = automation::Error::of(automation::kErrTypeMismatch);
    return kCallFailed;
  }
  return code->asByte();
}

uint8_t DriverCalls::AboutBox() {
  Args args;
  return call(kDrvAboutBox, args);
}

uint8_t DriverCalls::GetLocale(uint8_t& locale) {
  Args args{byteArg(locale)};
  uint8_t r = call(kDrvGetLocale, args);
  if (r != kCallFailed) locale = asByte(args[0], locale);
  return r;
}

uint8_t DriverCalls::Connect() {
  Args args;
  return call(kDrvConnect, args);
}

uint8_t DriverCalls::Disconnect() {
  Args args;
  return call(kDrvDisconnect, args);
}

uint8_t DriverCalls::StartupUnit(bool silent) {
  Args args{Variant::boolean(silent)};
  return call(kDrvStartupUnit, args);
}

uint8_t DriverCalls::TranslateErrorCode(uint8_t code, std::string& text) {
  Args args{byteArg(code), Variant(text)};
  uint8_t r = call(kDrvTranslateErrorCode, args);
  if (r != kCallFailed) text = asText(args[1], text);
  return r;
}

uint8_t DriverCalls::FunctionSetDefaultTerminal(uint8_t function, uint8_t terminal) {
  Args args{byteArg(function), byteArg(terminal)};
  return call(kDrvFunctionSetDefaultTerminal, args);
}

uint8_t DriverCalls::FunctionGetDefaultTerminal(uint8_t function, uint8_t& terminal) {
  Args args{byteArg(function), byteArg(terminal)};
  uint8_t r = call(kDrvFunctionGetDefaultTerminal, args);
  if (r != kCallFailed) terminal = asByte(args[1], terminal);
  return r;
}

uint8_t DriverCalls::TerminalGetName(uint8_t terminal, std::string& name) {
  Args args{byteArg(terminal), Variant(name)};
  uint8_t r = call(kDrvTerminalGetName, args);
  if (r != kCallFailed) name = asText(args[1], name);
  return r;
}

uint8_t DriverCalls::TerminalSetFunction(uint8_t terminal, uint8_t function) {
  Args args{byteArg(terminal), byteArg(function)};
  return call(kDrvTerminalSetFunction, args);
}

uint8_t DriverCalls::TerminalOff(uint8_t terminal) {
  Args args{byteArg(terminal)};
  return call(kDrvTerminalOff, args);
}

uint8_t DriverCalls::TerminalsAllOff() {
  Args args;
  return call(kDrvTerminalsAllOff, args);
}

uint8_t DriverCalls::TerminalShowState(uint8_t terminal, uint8_t state) {
  Args args{byteArg(terminal), byteArg(state)};
  return call(kDrvTerminalShowState, args);
}

uint8_t DriverCalls::callForDouble(automation::DispId id, uint8_t first, double& value) {
  Args args{byteArg(first), Variant(value)};
  const uint8_t r = call(id, args);
  if (r != kCallFailed) value = asDouble(args[1], value);
  return r;
}

uint8_t DriverCalls::TerminalSetRange(uint8_t terminal, uint8_t rangeCode) {
  Args args{byteArg(terminal), byteArg(rangeCode)};
  return call(kDrvTerminalSetRange, args);
}

uint8_t DriverCalls::TerminalSetOutput(uint8_t terminal, double value, bool useRamping) {
  Args args{byteArg(terminal), Variant(value), Variant::boolean(useRamping)};
  return call(kDrvTerminalSetOutput, args);
}

uint8_t DriverCalls::TerminalGetOutput(uint8_t terminal, double& value) {
  return callForDouble(kDrvTerminalGetOutput, terminal, value);
}

uint8_t DriverCalls::TerminalSetACFreq(uint8_t terminal, double hz) {
  Args args{byteArg(terminal), Variant(hz)};
  return call(kDrvTerminalSetACFreq, args);
}

uint8_t DriverCalls::TerminalGetACFreq(uint8_t terminal, double& hz) {
  return callForDouble(kDrvTerminalGetACFreq, terminal, hz);
}

uint8_t DriverCalls::TerminalSetACWaveform(uint8_t terminal, uint8_t waveform) {
  Args args{byteArg(terminal), byteArg(waveform)};
  return call(kDrvTerminalSetACWaveform, args);
}

uint8_t DriverCalls::TerminalSetDutyCycle(uint8_t terminal, double percent) {
  Args args{byteArg(terminal), Variant(percent)};
  return call(kDrvTerminalSetDutyCycle, args);
}

uint8_t DriverCalls::TerminalGetDutyCycle(uint8_t terminal, double& percent) {
  return callForDouble(kDrvTerminalGetDutyCycle, terminal, percent);
}

uint8_t DriverCalls::TerminalSetAttrib1(uint8_t terminal, double value) {
  Args args{byteArg(terminal), Variant(value)};
  return call(kDrvTerminalSetAttrib1, args);
}

uint8_t DriverCalls::TerminalGetAttrib1(uint8_t terminal, double& value) {
  return callForDouble(kDrvTerminalGetAttrib1, terminal, value);
}

uint8_t DriverCalls::GetTemperature(uint8_t source, double& degC) {
  return callForDouble(kDrvGetTemperature, source, degC);
}

bool DriverCalls::GetOverloadErrorState(uint8_t terminal) {
  Args args{byteArg(terminal)};
  Variant result;
  lastError_ = driver_.call(kDrvGetOverloadErrorState, args, &result);
  if (lastError_) return false;
  auto b = result.to(VarType::Bool);
  return b && b->asBool();
}

uint8_t DriverCalls::StartupProgressPct(uint8_t& percent) {
  Variant v;
  lastError_ = driver_.get(kDrvStartupProgressPct, &v);
  if (lastError_) return kCallFailed;
  percent = asByte(v, percent);
  return 0;
}

uint8_t DriverCalls::CommPort(int16_t& port) {
  Variant v;
  lastError_ = driver_.get(kDrvCommPort, &v);
  if (lastError_) return kCallFailed;
  auto p = v.to(VarType::I2);
  if (p) port = p->asI2();
  return 0;
}

uint8_t DriverCalls::setCommPort(int16_t port) {
  lastError_ = driver_.put(kDrvCommPort, Variant(port));
  return lastError_ ? kCallFailed : 0;
}

void DriverCalls::onError(std::function<void(uint8_t code)> handler) {
  if (errorSubscription_) driver_.unsubscribe(errorSubscription_);
  errorSubscription_ = 0;
  if (!handler) return;
  errorSubscription_ = driver_.subscribe(
      [handler = std::move(handler)](const automation::EventInfo& event, automation::Args& args) {
        if (event.id != kDrvEventError || args.empty()) return;
        handler(asByte(args[0], 0));
      });
}

}  // namespace panel
