// The voltage source board: the unit's precision DAC. It takes its base address from the
// broadcast (ident 128, instance 1) and keeps what it would put on its output.
//
//   command  parameters                         results                  busy
//   0        DAC code, 4 bytes, MSB first       -                        3 ms (calibrated)
//   1        DAC code, 4 bytes, MSB first       -                        3 ms (uncalibrated)
//   8        polarity: 0 positive, 1 negative   -                        2 ms
//   9        board range code                   -                        5 ms
//   25       frequency high, low, unit (0 Hz,   -                        2 ms
//            1 kHz)
//   114      -                                  module temperature:      2 ms
//                                               sign-magnitude 16, 0.1 C
//   115      -                                  shunt temperature, same  2 ms
//
//   status flags: bit 1 (0x02) output error, bit 4 (0x10) calibration factors not initialised
#pragma once

#include <cstdint>

#include "sim/board_model.h"

namespace sim {

class VoltageSourceBoard : public BoardModel {
 public:
  static constexpr uint8_t kFlagOutputError = 0x02;
  static constexpr uint8_t kFlagCalFactorsMissing = 0x10;

  VoltageSourceBoard(ModuleBus& bus, platform::Clock& clock);

  // ---- what the board puts out ----------------------------------------------------------------
  uint8_t range() const { return range_; }
  bool negative() const { return negative_; }
  uint32_t dacCode() const { return dacCode_; }
  // The code with the polarity applied.
  int64_t signedDacCode() const { return negative_ ? -int64_t{dacCode_} : int64_t{dacCode_}; }
  bool calibrated() const { return calibrated_; }
  uint16_t frequencyNumber() const { return frequency_; }
  bool frequencyInKilohertz() const { return kilohertz_; }
  double frequencyHz() const { return kilohertz_ ? frequency_ * 1000.0 : frequency_; }

  // ---- what the board measures and reports ----------------------------------------------------
  // Degrees Celsius, carried in tenths.
  void setModuleTemperature(double celsius) { moduleTenths_ = toTenths(celsius); }
  void setShuntTemperature(double celsius) { shuntTenths_ = toTenths(celsius); }
  void setOutputError(bool on) { setFlag(kFlagOutputError, on); }
  void setCalFactorsMissing(bool on) { setFlag(kFlagCalFactorsMissing, on); }

 protected:
  void powerUp() override;

 private:
  static int16_t toTenths(double celsius);

  uint8_t range_ = 0;
  bool negative_ = false;
  uint32_t dacCode_ = 0;
  bool calibrated_ = false;
  uint16_t frequency_ = 0;
  bool kilohertz_ = false;
  int16_t moduleTenths_ = 300;
  int16_t shuntTenths_ = 280;
};

}  // namespace sim
