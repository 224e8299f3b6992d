// The AC synthesiser board: the alternating drive of the AC voltage and current functions and
// of the high-voltage converter. It takes its base address from the broadcast.
//
//   command  parameters                          effect
//   0        0, slave byte                       settings of the slave controller: bit 6 always
//                                                set, bits 0..2 its three switches
//   2        code bits 0..7, 8..15, 16..23       output frequency = code / 200 Hz
//   4        relay byte                          bits 0 and 1 the output relays, bit 6 waveform 2
//
// Every command keeps the board busy for a few milliseconds. A slave register other than 0 is
// refused (error code 1).
#pragma once

#include <cstdint>

#include "sim/board_model.h"

namespace sim {

class AcSynthesiserBoard : public BoardModel {
 public:
  AcSynthesiserBoard(ModuleBus& bus, platform::Clock& clock);

  // ---- what the board puts out ----------------------------------------------------------------
  uint8_t relayByte() const { return relays_; }
  // Both output relays closed.
  bool outputOn() const { return (relays_ & 0x03) == 0x03; }
  int waveform() const { return (relays_ & 0x40) ? 2 : 1; }
  uint8_t slaveByte() const { return slave_; }
  uint32_t frequencyCode() const { return frequencyCode_; }
  double frequencyHz() const { return frequencyCode_ / 200.0; }

 protected:
  void powerUp() override;

 private:
  uint8_t relays_ = 0;
  uint8_t slave_ = 0;
  uint32_t frequencyCode_ = 0;
};

}  // namespace sim
