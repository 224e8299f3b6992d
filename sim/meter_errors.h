// How far the simulated HP34401A's readings are off when it measures the simulated unit, and the
// adjustments that correct it. Each function and range has its own gain and offset error; on
// range i of a function's range list (0 the lowest) the raw reading of a true value x is
//
//     raw = x × (1 + (G + 3i) / 1e6) + (−1)^i × O / 1e6 × range
//
//   function        G (ppm)   O (ppm of range)   noise (± ppm of range)
//   DC volts          10            2                 0.3
//   AC volts         150           40                10
//   DC current        40           10                 1
//   AC current       300           60                20
//   2-wire ohms       20            4                 0.5
//   4-wire ohms       20            2                 0.5
//   frequency,         5            0                 0.5 ppm of the reading; one timebase,
//   period                                                  the same on every range
//   DC ratio shares DC volts; continuity and diode read without error.
//
// All of them stay well inside the meter's one-year limits; a scale factor makes the meter
// better (0) or worse (say 20) from outside. The adjustment of a range maps the raw reading to
//     corrected = (raw − offset) × gain
// and the meter answers the corrected reading plus noise, uniform within the noise band and
// drawn from a generator seeded for repeatable runs (the meter then rounds it to the resolution
// of its integration time). Adjusting takes the mean of many readings, so the noise does not
// reach the adjustment:
//   zero (calibration value 0)   sets the offset of every range of the function at once, from
//                                what each range reads of the input
//   gain (any other value)       sets the gain of the present range, keeping its offset
// The meter refuses a gain value below 10 % or above 120 % of the range (a frequency's at or
// below 0), and an input that reads more than 1 % of the range away from the value (of the
// value for a frequency; of each range from zero for the zero).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "sim/meter_functions.h"

namespace sim {

class MeterErrors {
 public:
  static constexpr uint64_t kDefaultSeed = 34401;

  struct RangeError {
    double gainPpm = 0;
    double offsetPpmOfRange = 0;
    double noisePpm = 0;  // of the range; of the reading for frequency and period
  };
  // What corrects one range.
  struct Adjustment {
    double offset = 0;  // in the function's unit
    double gain = 1;
    bool operator==(const Adjustment&) const = default;
  };
  // Why an adjustment was refused.
  enum class Refusal { ValueOutOfRange, SignalOutOfRange };

  explicit MeterErrors(uint64_t seed = kDefaultSeed) { setSeed(seed); }

  // The error of a function on a range, scaled.
  RangeError error(MeterFunction f, double range) const;
  void setScale(double scale) { scale_ = scale; }
  double scale() const { return scale_; }
  void setSeed(uint64_t seed) { noiseState_ = seed; }

  // The reading of true value `x` on range `range`: with its error, corrected by the adjustment,
  // plus noise when `noisy`.
  double reading(MeterFunction f, double range, double x, bool noisy = true);

  // Adjusts function `f` on `range` with the true input `x`, which the calibration value
  // `value` says it is. Nothing when it was taken.
  std::optional<Refusal> adjust(MeterFunction f, double range, double x, double value);

  // The adjustments made, by function slot and range.
  using Key = std::pair<int, double>;
  const std::map<Key, Adjustment>& adjustments() const { return adjustments_; }
  void setAdjustment(MeterFunction f, double range, Adjustment a);
  Adjustment adjustment(MeterFunction f, double range) const;

 private:
  static Key key(MeterFunction f, double range);
  double raw(MeterFunction f, double range, double x) const;
  // Uniform in [-1, 1], from a splitmix64 sequence.
  double nextNoise();

  double scale_ = 1;
  uint64_t noiseState_ = kDefaultSeed;
  std::map<Key, Adjustment> adjustments_;
};

}  // namespace sim
