#include "sim/meter_errors.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

struct ErrorRow {
  MeterFunction function;
  double gainPpm;
  double offsetPpmOfRange;
  double noisePpm;
};
using F = MeterFunction;
// clang-format off
constexpr ErrorRow kErrors[] = {
  // function               gain ppm  offset ppm of range  noise ppm
    {F::DcVolts,              10,       2,                   0.3},
    {F::DcRatio,              10,       2,                   0.3},
    {F::AcVolts,              150,      40,                  10},
    {F::DcCurrent,            40,       10,                  1},
    {F::AcCurrent,            300,      60,                  20},
    {F::Resistance,           20,       4,                   0.5},
    {F::FourWireResistance,   20,       2,                   0.5},
    {F::Frequency,            5,        0,                   0.5},
    {F::Period,               5,        0,                   0.5},
};
// clang-format on
constexpr double kGainPpmPerRange = 3;

// A gain adjustment wants a value between these shares of the range; either adjustment wants
// the input within the last share of the value.
constexpr double kLowestGainValue = 0.1;
constexpr double kHighestGainValue = 1.2;
constexpr double kSignalTolerance = 0.01;

bool gated(MeterFunction f) {
  return meterFunction(f).kind == ReadingKind::Gated;
}

const ErrorRow* rowOf(MeterFunction f) {
  for (const auto& row : kErrors)
    if (row.function == f) return &row;
  return nullptr;
}

int rangeIndex(MeterFunction f, double range) {
  const auto ranges = meterFunction(f).ranges;
  for (size_t i = 0; i < ranges.size(); ++i)
    if (std::fabs(ranges[i] - range) <= range * 1e-9) return static_cast<int>(i);
  return 0;
}

}  // namespace

MeterErrors::Key MeterErrors::key(MeterFunction f, double range) {
  // A ratio is read by the DC volts circuits; a gated function has a single timebase.
  if (f == F::DcRatio) f = F::DcVolts;
  return {static_cast<int>(f), gated(f) ? 0.0 : range};
}

MeterErrors::RangeError MeterErrors::error(MeterFunction f, double range) const {
  const ErrorRow* row = rowOf(f);
  if (!row) return {};
  if (gated(f)) return {row->gainPpm * scale_, 0, row->noisePpm * scale_};
  const int i = rangeIndex(f, range);
  const double sign = i % 2 == 0 ? 1 : -1;
  return {(row->gainPpm + kGainPpmPerRange * i) * scale_, sign * row->offsetPpmOfRange * scale_,
          row->noisePpm * scale_};
}

double MeterErrors::raw(MeterFunction f, double range, double x) const {
  const RangeError e = error(f, range);
  return x * (1 + e.gainPpm / 1e6) + e.offsetPpmOfRange / 1e6 * range;
}

double MeterErrors::nextNoise() {
  uint64_t z = (noiseState_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

double MeterErrors::reading(MeterFunction f, double range, double x, bool noisy) {
  if (!std::isfinite(x)) return x;
  const Adjustment a = adjustment(f, range);
  double value = (raw(f, range, x) - a.offset) * a.gain;
  if (noisy) {
    const double band = error(f, range).noisePpm / 1e6 * (gated(f) ? std::fabs(value) : range);
    value += band * nextNoise();
  }
  return value;
}

MeterErrors::Adjustment MeterErrors::adjustment(MeterFunction f, double range) const {
  auto it = adjustments_.find(key(f, range));
  return it == adjustments_.end() ? Adjustment{} : it->second;
}

void MeterErrors::setAdjustment(MeterFunction f, double range, Adjustment a) {
  adjustments_[key(f, range)] = a;
}

std::optional<MeterErrors::Refusal> MeterErrors::adjust(MeterFunction f, double range, double x,
                                                        double value) {
  if (!rowOf(f) || !std::isfinite(value)) return Refusal::ValueOutOfRange;
  if (gated(f)) {
    const double measured = raw(f, range, x);
    if (value <= 0) return Refusal::ValueOutOfRange;
    if (!(std::fabs(measured - value) <= value * kSignalTolerance) || measured <= 0)
      return Refusal::SignalOutOfRange;
    setAdjustment(f, range, {0, value / measured});
    return std::nullopt;
  }
  const auto ranges = meterFunction(f).ranges;
  if (value == 0) {
    for (double r : ranges)
      if (!(std::fabs(raw(f, r, x)) <= r * kSignalTolerance)) return Refusal::SignalOutOfRange;
    for (double r : ranges) {
      Adjustment a = adjustment(f, r);
      a.offset = raw(f, r, x);
      setAdjustment(f, r, a);
    }
    return std::nullopt;
  }
  const double magnitude = std::fabs(value);
  if (magnitude < range * kLowestGainValue || magnitude > range * kHighestGainValue)
    return Refusal::ValueOutOfRange;
  Adjustment a = adjustment(f, range);
  const double measured = raw(f, range, x) - a.offset;
  if (!(std::fabs(measured - value) <= range * kSignalTolerance) || measured == 0)
    return Refusal::SignalOutOfRange;
  a.gain = value / measured;
  setAdjustment(f, range, a);
  return std::nullopt;
}

}  // namespace sim
