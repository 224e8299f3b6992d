// A calibrator board with nothing of its own but the shared register convention: it takes its
// base address from the broadcast, accepts every command (each is logged by the module), and
// can be made to show board-specific status flags or a wrong ident-check answer. Tests of the
// board command channel use it where the real board models are not needed.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/bus_module.h"

namespace sim {

class GenericBoard : public BusModule {
 public:
  GenericBoard(ModuleBus& bus, platform::Clock& clock, Identity id);

  // Bits 0..4 of the status register.
  void setStatusFlags(uint8_t flags) { flags_ = flags; }
  // B+6 answers this instead of 202 while set (another kind of board at the address).
  void setIdentCheckAnswer(std::optional<uint8_t> answer) { identAnswer_ = answer; }

  uint8_t read(uint8_t offset) override;

 protected:
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override { return true; }
  uint8_t statusFlags() const override { return flags_; }

 private:
  uint8_t flags_ = 0;
  std::optional<uint8_t> identAnswer_;
};

}  // namespace sim
