// A calibrator board with nothing of its own but what every board shares (board_model.h): it
// takes its base address from the broadcast, accepts every command (each is logged by the
// module), and can be made to show board-specific status flags or a wrong ident-check answer.
// Tests of the board command channel use it where the real board models are not needed, and the
// unit holds one for each board that has no model of its own yet.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/board_model.h"

namespace sim {

class GenericBoard : public BoardModel {
 public:
  GenericBoard(ModuleBus& bus, platform::Clock& clock, Identity id);

  // B+6 answers this instead of 202 while set (another kind of board at the address).
  void setIdentCheckAnswer(std::optional<uint8_t> answer) { identAnswer_ = answer; }

  uint8_t read(uint8_t offset) override;

 protected:
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override { return true; }

 private:
  std::optional<uint8_t> identAnswer_;
};

}  // namespace sim
