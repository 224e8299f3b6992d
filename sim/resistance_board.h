// The resistance board ("RES", ident 98, instance 1): a chain of decade resistors from 1 Ω to
// 1 GΩ with a short (passive resistance), and a feedback circuit that makes a resistance set by
// a code within one of nine ranges (active resistance). It takes its base address from the
// broadcast (144 in the unit) and keeps its calibration factors in non-volatile memory.
//
//   command                   params                         results           busy
//   0    passive decade       code 0 short, 16 1 Ω, 32 10 Ω, -                 20 ms
//                             .. 144 100 MΩ, 255 1 GΩ
//   16   active range         1..9, full scale 4 Ω × 10^(r-1) -                20 ms
//   18   active, calibrated   code, 3 bytes MSB first,       -                 3 ms
//                             millionths of full scale, 0..1 050 000
//   19   active, uncalibrated as 18                          -                 3 ms
//   24   temperature          -                              tenths of a degree, 2 ms
//                                                            sign-magnitude
//   32   enter calibration    guard byte 0xA5                -                 1 ms
//   33   leave calibration    -                              -                 1 ms
//   34   factor flag          0 / 1 (status bit 3)           -                 8 ms
//   35   clear all factors    guard byte 0x5A                -                 60 ms
//   40   calibration set      0 / 1                          -                 20 ms
//   48..51 factor 0..3        sign-magnitude 16, MSB first   -                 8 ms
//   52   point factor         index 0..9, unsigned 16        -                 8 ms
//   53   point correction     index 0..9, sign-magnitude 16  -                 8 ms
//   64..67 read factor 0..3   -                              sign-magnitude 16 1 ms
//   68   read point factor    index 0..9                     unsigned 16       1 ms
//   69   read point correction index 0..9                    sign-magnitude 16 1 ms
//   96   disconnect           - (terminals open, range 1)    -                 20 ms
//   112  active DAC           unsigned 16, MSB first         -                 2 ms
//   114  read active DAC      -                              unsigned 16       1 ms
//        (the DAC as 112 last set it; the active settings do not move it)
//   status bit 3 (0x08): the factor flag is set
//
// Factors belong to the calibration set and active range selected when they are written or read;
// they are written (34, 35, 48..53) only in calibration mode, and survive restarts. A wrong guard
// byte, code, index or parameter, or a factor write outside calibration mode, sets error code 2
// and changes nothing. The decade, range, calibration-set and disconnect relays run from the
// bus's switchable supply (board_model.h); the active circuit and its DAC are electronic and work
// regardless. After power-up or a restart the terminals are open, range 1 and set 0 are selected
// and calibration mode is off.
//
// What the terminals carry. The decades are exact. The active circuit is not: on range r (full
// scale F), in either calibration set, it makes
//     actual = F × (c × (1 + g / 1e6) + o) ÷ 1e6
// for the code c it drives, with gain error g = 40 + 20r ppm and offset error o = r + 0.5 codes
// (millionths of F; range 3: 1 code is 0.4 mΩ, so 3.5 codes are 1.4 mΩ). The uncalibrated
// command drives the code as it came; the calibrated one first corrects it with factors 0 and 1
// of the selected set and range:
//     c = (code − F1 ÷ 10) ÷ (1 + 10 × F0 / 1e6)
// F0 (command 48) is the gain error in steps of 10 ppm and F1 (command 49) the offset error in
// tenths of a code, both sign-magnitude, positive when the resistance runs high; all zeros (the
// state after command 35) or the unset marker (255, 255) count as 0. So F0 = g ÷ 10 and
// F1 = 10 × o cancel the error exactly: range 3 wants F0 10 and F1 35, that is
// 100 ppm and 3.5 codes.
// The correction follows the factors, range and set at once; factors 2 and 3, the points and
// their corrections are kept and answered back but do not move the value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "sim/board_model.h"
#include "sim/voltage_source_board.h"

namespace sim {

class ResistanceBoard : public BoardModel {
 public:
  static constexpr uint8_t kFlagFactors = 0x08;
  static constexpr uint8_t kEnterCalGuard = VoltageSourceBoard::kEnterCalGuard;
  static constexpr uint8_t kResetAllGuard = VoltageSourceBoard::kResetAllGuard;
  // Factors 0 and 1 as (255, 255) arrive.
  static constexpr int16_t kUnsetFactor = -32767;
  static constexpr uint8_t kShortCode = 0;
  static constexpr uint8_t kGigaohmCode = 255;
  static constexpr uint32_t kHighestActiveCode = 1'050'000;
  static constexpr int kRanges = 9;
  static constexpr int kCalSets = 2;
  static constexpr int kPoints = 10;

  enum class Mode { Open, Passive, Active };

  // One calibration set on one active range.
  struct Factors {
    std::array<int16_t, 4> gains{};
    std::array<uint16_t, kPoints> points{};
    std::array<int16_t, kPoints> corrections{};
    bool operator==(const Factors&) const = default;
  };

  ResistanceBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply = {});

  // ---- what the board puts on its terminals ---------------------------------------------------
  Mode mode() const { return mode_; }
  // The nominal resistance on the terminals in ohms (0 for the short), nothing while they are
  // open.
  std::optional<double> ohms() const;
  // What the terminals really carry: the decade, or the active value with the circuit's error,
  // corrected by the factors when the setting is calibrated.
  std::optional<double> actualOhms() const;
  // Writes, as the maker's calibration would, factors 0 and 1 that cancel the active circuit's
  // error on every range of both calibration sets.
  void loadMakersCalibration();
  static int gainErrorPpm(uint8_t range) { return 40 + 20 * range; }
  static double offsetErrorCodes(uint8_t range) { return range + 0.5; }
  uint8_t passiveCode() const { return passiveCode_; }  // meaningful in passive mode
  uint32_t activeCode() const { return activeCode_; }   // meaningful in active mode
  bool calibrated() const { return calibrated_; }       // of the last active setting
  uint8_t activeRange() const { return range_; }
  double fullScaleOhms() const { return fullScaleOhms(range_); }
  static double fullScaleOhms(uint8_t range);
  static std::optional<double> passiveOhms(uint8_t code);

  // ---- calibration ----------------------------------------------------------------------------
  uint8_t calSet() const { return calSet_; }
  bool calMode() const { return calMode_; }
  bool factorFlag() const { return flag(kFlagFactors); }
  // Set 0..1, range 1..9.
  const Factors& factors(uint8_t set, uint8_t range) const { return store_[set][range - 1]; }
  uint16_t dac() const { return dac_; }

  void setTemperature(double celsius) { celsius_ = celsius; }

 protected:
  void powerUp() override;

 private:
  Factors& selected() { return store_[calSet_][range_ - 1]; }
  void writeFactor(bool valid, const std::function<void(Factors&)>& change);

  Mode mode_ = Mode::Open;
  uint8_t passiveCode_ = kShortCode;
  uint32_t activeCode_ = 0;
  bool calibrated_ = false;
  uint8_t range_ = 1;
  uint8_t calSet_ = 0;
  bool calMode_ = false;
  uint16_t dac_ = 0;
  double celsius_ = 23.0;
  std::array<std::array<Factors, kRanges>, kCalSets> store_{};
};

}  // namespace sim
