#include "tools/verify/calibrator.h"

#include "automation/typed_call.h"

namespace verify {
namespace {

// The driver's published DISPIDs of the members used here.
constexpr automation::DispId kConnect = 0x60030014;
constexpr automation::DispId kDisconnect = 0x60030015;
constexpr automation::DispId kStartupUnit = 0x60030016;
constexpr automation::DispId kTranslateErrorCode = 0x6003001c;
constexpr automation::DispId kTerminalSetFunction = 0x6003002f;
constexpr automation::DispId kTerminalOff = 0x60030031;
constexpr automation::DispId kTerminalsAllOff = 0x60030032;
constexpr automation::DispId kTerminalSetRange = 0x60030034;
constexpr automation::DispId kTerminalSetOutput = 0x60030036;
constexpr automation::DispId kTerminalSetACFreq = 0x60030038;

// A call the automation layer refused (the control is not the driver) reads as a failure.
constexpr uint8_t kRefused = 255;

}  // namespace

template <class... A>
uint8_t Calibrator::call(automation::DispId id, A&&... args) {
  const int64_t from = clock_.nowUs();
  auto answer = automation::callAs<uint8_t>(driver_, id, std::forward<A>(args)...);
  busyUs_ += clock_.nowUs() - from;
  return answer.error ? kRefused : answer.value;
}

uint8_t Calibrator::start() {
  if (uint8_t r = call(kConnect)) return r;
  return call(kStartupUnit, true);
}

uint8_t Calibrator::apply(const SourceSetting& s) {
  if (s.function != function_ || s.terminal != terminal_) {
    if (function_ != 0) {
      const uint8_t t = terminal_;
      function_ = terminal_ = range_ = 0;
      output_ = frequency_ = 0;
      if (uint8_t r = call(kTerminalOff, t, true)) return r;
    }
    if (uint8_t r = call(kTerminalSetFunction, s.terminal, s.function)) return r;
    function_ = s.function;
    terminal_ = s.terminal;
  }
  if (s.range != range_) {
    // The driver changes range only at zero output.
    if (output_ != 0) {
      if (uint8_t r = call(kTerminalSetOutput, terminal_, 0.0, true, true)) return r;
      output_ = 0;
    }
    range_ = 0;
    if (uint8_t r = call(kTerminalSetRange, terminal_, s.range)) return r;
    range_ = s.range;
  }
  if (s.ac() && s.frequency != frequency_) {
    frequency_ = 0;
    if (uint8_t r = call(kTerminalSetACFreq, terminal_, s.frequency)) return r;
    frequency_ = s.frequency;
  }
  if (uint8_t r = call(kTerminalSetOutput, terminal_, s.value, true, true)) {
    // What the terminal holds now is not known: the next point starts from its release.
    output_ = s.value;
    return r;
  }
  output_ = s.value;
  return 0;
}

uint8_t Calibrator::allOff() {
  function_ = terminal_ = range_ = 0;
  output_ = frequency_ = 0;
  return call(kTerminalsAllOff, true);
}

uint8_t Calibrator::disconnect() {
  return call(kDisconnect);
}

std::string Calibrator::describe(uint8_t code) {
  std::string text;
  automation::callAs<uint8_t>(driver_, kTranslateErrorCode, code, text);
  return text.empty() ? "driver result " + std::to_string(code) : text;
}

}  // namespace verify
