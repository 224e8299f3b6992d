// The boards' port as the driver core serves it: bus accesses through the failure-counting bus
// wrapper, the health poll before each command, and the host's pauses, clock, trace and
// settings. The poll never runs from inside itself: a board command that the poll sends (an
// output switched off after a fault) goes out without another poll before it.
#pragma once

#include "driver/boards/board_port.h"

namespace driver {

class HostBoardPort final : public BoardPort {
 public:
  uint8_t writeByte(uint8_t addr, uint8_t data) override;
  uint8_t readByte(uint8_t addr, uint8_t& data) override;
  uint8_t setRelaySupply(bool on12V) override;
  uint8_t spiSetDataOut(uint8_t data) override;
  void beforeCommand() override;

  void sleepMs(uint32_t ms) override;
  void yieldToHost() override;
  const platform::Clock& clock() override;

  bool traceEnabled(BoardTrace kind) const override;
  void trace(BoardTrace kind, const std::string& method, const std::string& params,
             const std::string& ret) override;

  bool testMode() const override;
  bool has300V() const override;

 private:
  bool polling_ = false;
};

}  // namespace driver
