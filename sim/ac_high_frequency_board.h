// The AC high-frequency board: the output of the high-frequency AC voltage function. It takes
// its base address from the broadcast.
//
//   command  parameters                 results                     effect
//   16       -                          -                           output off, range 0
//   48       frequency, decimal float   -                           sets the output frequency
//   49       -                          frequency, decimal float    reads it back
//   112      range 1..4                 -                           selects the output range
//
// Frequencies travel as decimal floats (board_values.h); the board answers with a negative power
// of ten, the finest that holds its frequency. A range out of 1..4 is refused (error code 1).
#pragma once

#include <cstdint>

#include "sim/board_model.h"

namespace sim {

class AcHighFrequencyBoard : public BoardModel {
 public:
  AcHighFrequencyBoard(ModuleBus& bus, platform::Clock& clock);

  // ---- what the board puts out ----------------------------------------------------------------
  uint8_t range() const { return range_; }
  double frequencyHz() const { return frequency_; }
  // Off after power-up and after command 16, on once a range is selected.
  bool outputOn() const { return range_ != 0; }

 protected:
  void powerUp() override;

 private:
  uint8_t range_ = 0;
  double frequency_ = 0;
};

}  // namespace sim
