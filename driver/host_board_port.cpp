#include "driver/host_board_port.h"

#include "driver/bexa_channel.h"
#include "driver/debug_trace.h"
#include "driver/driver_state.h"
#include "driver/health_poll.h"
#include "driver/pauses.h"

namespace driver {
namespace {

uint8_t levelOf(BoardTrace kind) {
  switch (kind) {
    case BoardTrace::kOperation:
      return kTraceBoardOps;
    case BoardTrace::kCommand:
      return kTraceBoardCommands;
    case BoardTrace::kTemperature:
      return kTraceTemperature;
  }
  return kTraceBoardCommands;
}

}  // namespace

uint8_t HostBoardPort::writeByte(uint8_t addr, uint8_t data) {
  return BexaWriteByte(addr, data);
}

uint8_t HostBoardPort::readByte(uint8_t addr, uint8_t& data) {
  return BexaReadByte(addr, data);
}

uint8_t HostBoardPort::setRelaySupply(bool on12V) {
  return BexaSet12VSwitchable(on12V);
}

uint8_t HostBoardPort::spiSetDataOut(uint8_t data) {
  return BexaSPISetDataOut(data);
}

void HostBoardPort::beforeCommand() {
  if (polling_) return;
  polling_ = true;
  RunHealthPoll(false, false);
  polling_ = false;
}

void HostBoardPort::sleepMs(uint32_t ms) {
  SleepMs(ms);
}

void HostBoardPort::yieldToHost() {
  driver::yieldToHost();
}

const platform::Clock& HostBoardPort::clock() {
  return driverClock();
}

bool HostBoardPort::traceEnabled(BoardTrace kind) const {
  return driver::traceEnabled(levelOf(kind));
}

void HostBoardPort::trace(BoardTrace kind, const std::string& method, const std::string& params,
                          const std::string& ret) {
  TraceDebug(levelOf(kind), method, params, ret);
}

bool HostBoardPort::testMode() const {
  return driverState().settings.testMode;
}

bool HostBoardPort::has300V() const {
  return driverState().settings.has300V;
}

}  // namespace driver
