// All that the boards need from the rest of the driver, and all they may reach: the unit's bus
// through its failure-counting wrapper, the switchable relay supply, the hook that runs before
// every command, the host's pauses and clock, the debug trace, and the two settings that change
// what a board does. The driver core implements it; board code includes no other driver header.
//
//   member            stands for                          result
//   writeByte         one counted register write           0, or 9 when the access failed
//   readByte          one counted register read            as writeByte; data as read
//   setRelaySupply    the bus's switchable 12 V supply     as writeByte
//   spiSetDataOut     the bus control's SPI data-out       the bus control's own code
//   beforeCommand     what runs before each command or broadcast is sent (the unit's health
//                     poll); it never runs inside itself
//   sleepMs           a traced pause that blocks
//   yieldToHost       lets the host's pending messages run once
//   clock             the host's clock (virtual in tests)
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace driver {

// What a board trace line tells: an operation of the board, a command sent to it, or a
// temperature read from it.
enum class BoardTrace : uint8_t { kOperation, kCommand, kTemperature };

class BoardPort {
 public:
  virtual ~BoardPort() = default;

  virtual uint8_t writeByte(uint8_t addr, uint8_t data) = 0;
  virtual uint8_t readByte(uint8_t addr, uint8_t& data) = 0;
  virtual uint8_t setRelaySupply(bool on12V) = 0;
  virtual uint8_t spiSetDataOut(uint8_t data) = 0;
  virtual void beforeCommand() = 0;

  virtual void sleepMs(uint32_t ms) = 0;
  virtual void yieldToHost() = 0;
  virtual const platform::Clock& clock() = 0;

  // Callers ask before building a line, so that a silenced trace costs nothing.
  virtual bool traceEnabled(BoardTrace kind) const = 0;
  virtual void trace(BoardTrace kind, const std::string& method, const std::string& params,
                     const std::string& ret) = 0;

  // A unit on the test bench: each board gets one look when its address is given.
  virtual bool testMode() const = 0;
  // The unit has the 300 V range, which changes the high-voltage control scale.
  virtual bool has300V() const = 0;
};

}  // namespace driver
