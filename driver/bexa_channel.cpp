/*
 * Wraps the bus control's dispatch methods that the driver uses to reach its boards: opening and
 * proving the link, supply switching, module reset, and byte reads and writes. Every call goes
 * through callBus, which turns a missing host form, a failed dispatch or an answer that is not a
 * byte into a non-zero result. Calls made through countedCall share the driver state's
 * consecutive-error count: the third failure in a row closes the link and raises a comms-lost
 * event, and any success resets the count. Counted calls, the SRQ read and SPI output succeed
 * without traffic while the link is closed.
 */
#include "driver/bexa_channel.h"

#include <cmath>
#include <random>
#include <utility>

#include "automation/typed_call.h"
#include "driver/bexa_dispids.h"
#include "driver/boards/retry_window.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/host_form.h"
#include "driver/notifier.h"
#include "driver/pauses.h"
#include "platform/bus_controller.h"

namespace driver {
namespace {

// What a call that never reached the bus control counts as: the bus control's own "Internal
// System Error". Only zero and non-zero matter here.
constexpr uint8_t kBusUnreachable = 23;

// Consecutive counted failures that close the link.
constexpr int16_t kFailuresTolerated = 2;

// BusInitialise and Set12VSwitchable keep retrying for up to three seconds, with 200 ms pauses
// between passes. A successful bus initialise is followed by a 1.5 s sleep.
constexpr uint8_t kBusTimingCode = 2;
constexpr uint32_t kRetryPauseMs = 200;
constexpr uint32_t kAfterBusInitialiseMs = 1500;
constexpr double kSupplyWindowSeconds = 3;
constexpr double kBusInitialiseWindowSeconds = 3;

automation::Dispatch* busControl() {
  HostForm* form = hostForm();
  return form ? form->busControl() : nullptr;
}

// Calls a bus-control method; its result byte. A call that never reached the bus control, or
// whose answer is no byte, counts as unreachable.
template <class... A>
uint8_t callBus(automation::DispId id, A&&... args) {
  automation::Dispatch* bus = busControl();
  if (!bus) return kBusUnreachable;
  auto answer = automation::callAs<uint8_t>(*bus, id, std::forward<A>(args)...);
  return answer.error ? kBusUnreachable : answer.value;
}

// One bus access under the failure-counting rule.
template <class... A>
uint8_t countedCall(automation::DispId id, A&&... args) {
  DriverState& st = driverState();
  // While the link is closed the call is skipped and counts as success, touching neither the bus
  // nor the error count.
  if (!st.linkOpen) return kErrNone;
  if (callBus(id, std::forward<A>(args)...) == 0) {
    st.consecutiveErrors = 0;
    return kErrNone;
  }
  // Two failures in a row leave the count at 2 and the link open. The third makes it 3, which
  // closes the link and raises kErrCommsLost, and the failing call still returns kErrBexaComms.
  if (++st.consecutiveErrors > kFailuresTolerated) {
    BexaCommsClose();
    raiseErrorEvent(kErrCommsLost);
  }
  return kErrBexaComms;
}

void pauseBetweenRetries() {
  yieldToHost();
  SleepMs(kRetryPauseMs);
  yieldToHost();
}

RandomFraction& randomSource() {
  static RandomFraction source;
  return source;
}

double drawFraction() {
  // A source installed with setEchoRandomSource takes precedence. Otherwise a Mersenne Twister,
  // seeded once from random_device, draws from [0, 1).
  if (randomSource()) return randomSource()();
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

}  // namespace

void setEchoRandomSource(RandomFraction source) {
  randomSource() = std::move(source);
}

uint8_t BexaCommsOpen() {
  DriverState& st = driverState();
  st.consecutiveErrors = 0;
  double fraction = drawFraction();
  // A fraction outside [0, 1), or NaN, becomes 0, so x stays within 0..250. For example, 0.5 gives
  // lround(125.0) = 125.
  if (!(fraction >= 0.0 && fraction < 1.0)) fraction = 0.0;
  const auto x = static_cast<uint8_t>(std::lround(fraction * 250.0));
  // The expected echo is this sum reduced modulo 256 by the uint8_t cast.
  const auto expected = static_cast<uint8_t>(x + platform::kBusControllerEchoAddend);

  // Any port left open is closed first and the link marked closed, so a failed open never leaves
  // linkOpen set.
  callBus(kBexaCommsClose);
  st.linkOpen = false;
  if (callBus(kBexaCommsOpen) != 0) return kErrBexaComms;
  uint8_t echo = 0;
  // Two checks are made with the same byte, and only the second answer is compared. A failure of
  // either check closes the port.
  for (int check = 0; check < 2; ++check) {
    uint8_t answer = 0;
    if (callBus(kBexaCommsCheck, x, answer) != 0) {
      // A port that opened but cannot be proven is not left open behind the driver's back.
      callBus(kBexaCommsClose);
      return kErrBexaComms;
    }
    echo = answer;
  }
  if (echo != expected) {
    callBus(kBexaCommsClose);
    return kErrBexaComms;
  }
  // linkOpen is set only after the echo matches, which is what lets counted calls reach the bus.
  st.linkOpen = true;
  return kErrNone;
}

void BexaCommsClose() {
  callBus(kBexaCommsClose);
  DriverState& st = driverState();
  st.linkOpen = false;
  st.consecutiveErrors = 0;
}

bool BexaIsCommsOpen() {
  return driverState().linkOpen;
}

void BexaSetCommPort(int16_t port) {
  // Without a host form the setting is dropped. BexaGetCommPort then falls back to the driver's
  // saved settings.
  if (automation::Dispatch* bus = busControl()) automation::putAs(*bus, kBexaCommPort, port);
}

int16_t BexaGetCommPort() {
  if (automation::Dispatch* bus = busControl()) {
    auto port = automation::getAs<int16_t>(*bus, kBexaCommPort);
    if (!port.error) return port.value;
  }
  return driverState().settings.commPort;
}

void BexaSetCommPortSettings(const std::string& settings) {
  if (automation::Dispatch* bus = busControl())
    automation::putAs(*bus, kBexaCommPortSettings, settings);
}

std::string BexaGetCommPortSettings() {
  if (automation::Dispatch* bus = busControl()) {
    auto text = automation::getAs<std::string>(*bus, kBexaCommPortSettings);
    if (!text.error) return text.value;
  }
  return driverState().settings.commSettings;
}

uint8_t BexaBusInitialise() {
  RetryWindow window(driverClock(), kBusInitialiseWindowSeconds);
  do {
    // All four steps must succeed in one pass, and a pass stops at its first failure and restarts
    // after the retry pause. BexaSet12VSwitchable has its own three-second window, so a single
    // pass can last that long, and its counted calls add to the failure count.
    if (callBus(kBexaBusInitialise) == 0 && callBus(kBexaLLSetBusTimings, kBusTimingCode) == 0 &&
        BexaSet12VSwitchable(true) == 0 && BexaResetModules() == 0) {
      SleepMs(kAfterBusInitialiseMs);
      return kErrNone;
    }
    pauseBetweenRetries();
  } while (window.open());
  return kErrBexaComms;
}

uint8_t BexaSet12VSwitchable(bool on12V) {
  // Without 12 V switching the relay supply stays up at all times.
  if (!driverState().settings.switch12V5V) on12V = true;
  RetryWindow window(driverClock(), kSupplyWindowSeconds);
  do {
    TraceDebug(kTraceBusControl, "Bexa-BusSet12VSwitchable", on12V ? "True" : "False", "");
    // While the link is closed, countedCall returns success without traffic, so the loop ends at
    // once.
    if (countedCall(kBexaBusSet12VSwitchable, on12V) == 0) return kErrNone;
    pauseBetweenRetries();
  } while (window.open());
  return kErrBexaComms;
}

uint8_t BexaResetModules() {
  TraceDebug(kTraceBusControl, "Bexa-BusResetModules", "", "");
  return countedCall(kBexaBusResetModules);
}

uint8_t BexaReadModuleSRQ(bool& active) {
  // active is cleared first, so a closed link or a failed read reports no request.
  active = false;
  if (!driverState().linkOpen) return kErrNone;
  bool line = false;
  // This call is not counted: a failed SRQ read returns kErrBexaComms without changing the
  // consecutive-error count.
  if (callBus(kBexaBusReadModuleSRQ, line) != 0) return kErrBexaComms;
  active = line;
  return kErrNone;
}

uint8_t BexaWriteByte(uint8_t addr, uint8_t data) {
  return countedCall(kBexaBusWriteByte, addr, data);
}

uint8_t BexaReadByte(uint8_t addr, uint8_t& data) {
  // The caller's byte changes only on a read that reached the bus and succeeded.
  uint8_t read = data;
  uint8_t r = countedCall(kBexaBusReadByte, addr, read);
  // linkOpen is checked again because countedCall returns success without calling the bus while
  // the link is closed, and a third failure closes the link.
  if (r == 0 && driverState().linkOpen) data = read;
  return r;
}

uint8_t BexaSPISetDataOut(uint8_t data) {
  if (!driverState().linkOpen) return kErrNone;
  // This call is not counted, and it returns the raw bus byte rather than kErrBexaComms.
  return callBus(kBexaSPISetDataOut, data);
}

}  // namespace driver
