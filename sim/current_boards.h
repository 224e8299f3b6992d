// The current board ("CURR", ident 129) and the high-current board ("HI-I", ident 130): the
// amplifiers that turn the voltage source's control voltage into the unit's current outputs.
// Both take their base address from the broadcast.
//
//   current board
//   command  parameters        results                       effect
//   32       range code        -                             range 16, 32, 48 or 64; output on
//   64       -                 1..2 temperature x 10,        -
//                              sign-magnitude, MSB first
//   96       -                 -                             output off, no range
//   status bits: 2 (0x04) amplifier error, 1 (0x02) overload
//
//   high-current board
//   command  parameters        results                       effect
//   16       range code        -                             range 16 (2 A) or 32 (20 A)
//   32       0 DC / 1 AC       -                             output coupling
//   96       -                 -                             output off, no range, DC
//   114      -                 1..2 temperature x 10         -
//   status bits: 0 (0x01) output error, 1 (0x02) positive supply error, 2 (0x04) negative
//                supply error, 3 (0x08) over-temperature
//
// An unknown command or parameter leaves the board as it was and sets its error code. The
// relays run from the bus's switchable supply: a relay command while it is down is taken but
// moves nothing.
#pragma once

#include <cstdint>

#include "sim/board_model.h"

namespace sim {

class CurrentBoard : public BoardModel {
 public:
  static constexpr uint8_t kFlagAmplifierError = 0x04;
  static constexpr uint8_t kFlagOverload = 0x02;
  CurrentBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply = {});

  // 0 while disconnected, else the range code of the last range command.
  uint8_t rangeCode() const { return range_; }
  bool outputOn() const { return range_ != 0; }
  void setTemperature(double celsius) { celsius_ = celsius; }
  void setAmplifierError(bool on) { setFlag(kFlagAmplifierError, on); }
  void setOverload(bool on) { setFlag(kFlagOverload, on); }

 protected:
  void powerUp() override { range_ = 0; }

 private:
  uint8_t range_ = 0;
  double celsius_ = 25.0;
};

class HighCurrentBoard : public BoardModel {
 public:
  HighCurrentBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply = {});

  uint8_t rangeCode() const { return range_; }
  bool outputOn() const { return range_ != 0; }
  bool ac() const { return ac_; }
  void setTemperature(double celsius) { celsius_ = celsius; }
  // Bits 0..3 of the status register: output error, positive and negative supply error,
  // over-temperature.
  void setFaults(uint8_t bits) { setStatusFlags(bits & 0x0F); }

 protected:
  void powerUp() override;

 private:
  uint8_t range_ = 0;
  bool ac_ = false;
  double celsius_ = 25.0;
};

}  // namespace sim
