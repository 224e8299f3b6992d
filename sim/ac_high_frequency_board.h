// The AC high-frequency board: the output of the high-frequency AC voltage function. It takes
// its base address from the broadcast.
//
//   command  parameters                 results                     effect
//   16       -                          -                           output off, range 0
//   48       frequency, decimal float   -                           sets the output frequency
//   49       -                          frequency, decimal float    reads it back
//   112      range 1..4                 -                           selects the output range
//
// Decimal float: byte 1 the exponent (bit 7 set: negative power of ten, bits 0..6 its size),
// bytes 2..4 the mantissa (bit 7 of byte 2 its sign, 23 bits of magnitude). The board answers
// with a negative power of ten, the finest that holds its frequency.
#pragma once

#include <array>
#include <cstdint>

#include "sim/bus_module.h"

namespace sim {

class AcHighFrequencyBoard : public BusModule {
 public:
  static constexpr uint8_t kIdent = 72;
  static constexpr uint8_t kInstance = 1;

  AcHighFrequencyBoard(ModuleBus& bus, platform::Clock& clock);

  // ---- what the board puts out ----------------------------------------------------------------
  uint8_t range() const { return range_; }
  double frequencyHz() const { return frequency_; }
  // Off after power-up and after command 16, on once a range is selected.
  bool outputOn() const { return range_ != 0; }

  static double decodeDecimalFloat(const uint8_t bytes[4]);
  static std::array<uint8_t, 4> encodeDecimalFloat(double value);

 protected:
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override;
  int64_t busyTimeFor(uint8_t code) const override;
  void powerUp() override;

 private:
  uint8_t range_ = 0;
  double frequency_ = 0;
};

}  // namespace sim
