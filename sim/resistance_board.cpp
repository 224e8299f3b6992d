#include "sim/resistance_board.h"

#include <cmath>
#include <utility>

#include "sim/board_values.h"

namespace sim {
namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 98, .instance = 1, .major = 2, .minor = 3, .rev = 1};

constexpr uint8_t kErrorInvalidParameter = 2;

enum Command : uint8_t {
  kSetPassive = 0,
  kSetRange = 16,
  kSetActiveCal = 18,
  kSetActiveUncal = 19,
  kTemperature = 24,
  kEnterCal = 32,
  kLeaveCal = 33,
  kSetFactorFlag = 34,
  kResetAll = 35,
  kSelectCalSet = 40,
  kWriteGain0 = 48,  // .. 51
  kWritePoint = 52,
  kWriteCorrection = 53,
  kReadGain0 = 64,  // .. 67
  kReadPoint = 68,
  kReadCorrection = 69,
  kDisconnect = 96,
  kSetDac = 112,
  kReadDac = 114,
};

// The decade and range relays are signal relays on a long chain; the feedback circuit and its
// DAC settle in a few milliseconds; factors go to non-volatile memory, a block erase for all.
constexpr int64_t kRelayBusyUs = 20'000;
constexpr int64_t kActiveBusyUs = 3'000;
constexpr int64_t kMeasureBusyUs = 2'000;
constexpr int64_t kQuickBusyUs = 1'000;
constexpr int64_t kFactorWriteBusyUs = 8'000;
constexpr int64_t kEraseBusyUs = 60'000;

int16_t signMagnitude(uint8_t high, uint8_t low) {
  const int magnitude = (high & 0x7F) * 256 + low;
  return static_cast<int16_t>((high & 0x80) ? -magnitude : magnitude);
}

void putSignMagnitude(int16_t value, uint8_t* out) {
  const int magnitude = value < 0 ? -value : value;
  out[0] = static_cast<uint8_t>(((magnitude >> 8) & 0x7F) | (value < 0 ? 0x80 : 0));
  out[1] = static_cast<uint8_t>(magnitude & 0xFF);
}

void putUnsigned(uint16_t value, uint8_t* out) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

ResistanceBoard::ResistanceBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply)
    : BoardModel(bus, clock, kIdentity, std::move(supply)) {
  setParameterError(kErrorInvalidParameter);
  setBusyTimeUs(kQuickBusyUs);
  auto setActive = [this](const uint8_t* p, bool calibrated) {
    const uint32_t code = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    if (!accept(code <= kHighestActiveCode)) return;
    activeCode_ = code;
    calibrated_ = calibrated;
    mode_ = Mode::Active;
  };
  auto writeGain = [this](int k) {
    return [this, k](const uint8_t* p, uint8_t*) {
      writeFactor(true, [&](Factors& f) { f.gains[k] = signMagnitude(p[0], p[1]); });
    };
  };
  auto readGain = [this](int k) {
    return [this, k](const uint8_t*, uint8_t* r) { putSignMagnitude(selected().gains[k], r); };
  };
  addCommands({
      {kSetPassive, kRelayBusyUs,
       [this](auto p, auto) {
         relayChange(passiveOhms(p[0]).has_value(), [&] {
           passiveCode_ = p[0];
           mode_ = Mode::Passive;
         });
       }},
      {kSetRange, kRelayBusyUs,
       [this](auto p, auto) { relayChange(p[0] >= 1 && p[0] <= kRanges, [&] { range_ = p[0]; }); }},
      {kSetActiveCal, kActiveBusyUs, [setActive](auto p, auto) { setActive(p, true); }},
      {kSetActiveUncal, kActiveBusyUs, [setActive](auto p, auto) { setActive(p, false); }},
      {kTemperature, kMeasureBusyUs,
       [this](auto, auto r) { encodeTenthsDegrees(celsius_, r[0], r[1]); }},
      {kEnterCal, kQuickBusyUs,
       [this](auto p, auto) {
         if (accept(p[0] == kEnterCalGuard)) calMode_ = true;
       }},
      {kLeaveCal, kQuickBusyUs, [this](auto, auto) { calMode_ = false; }},
      {kSetFactorFlag, kFactorWriteBusyUs,
       [this](auto p, auto) {
         if (accept(calMode_ && p[0] <= 1)) setFlag(kFlagFactors, p[0] == 1);
       }},
      {kResetAll, kEraseBusyUs,
       [this](auto p, auto) {
         if (!accept(calMode_ && p[0] == kResetAllGuard)) return;
         store_ = {};
         setFlag(kFlagFactors, false);
       }},
      {kSelectCalSet, kRelayBusyUs,
       [this](auto p, auto) { relayChange(p[0] < kCalSets, [&] { calSet_ = p[0]; }); }},
      {kWriteGain0, kFactorWriteBusyUs, writeGain(0)},
      {kWriteGain0 + 1, kFactorWriteBusyUs, writeGain(1)},
      {kWriteGain0 + 2, kFactorWriteBusyUs, writeGain(2)},
      {kWriteGain0 + 3, kFactorWriteBusyUs, writeGain(3)},
      {kWritePoint, kFactorWriteBusyUs,
       [this](auto p, auto) {
         writeFactor(p[0] < kPoints, [&](Factors& f) {
           f.points[p[0]] = static_cast<uint16_t>(p[1] * 256 + p[2]);
         });
       }},
      {kWriteCorrection, kFactorWriteBusyUs,
       [this](auto p, auto) {
         writeFactor(p[0] < kPoints,
                     [&](Factors& f) { f.corrections[p[0]] = signMagnitude(p[1], p[2]); });
       }},
      {kReadGain0, kQuickBusyUs, readGain(0)},
      {kReadGain0 + 1, kQuickBusyUs, readGain(1)},
      {kReadGain0 + 2, kQuickBusyUs, readGain(2)},
      {kReadGain0 + 3, kQuickBusyUs, readGain(3)},
      {kReadPoint, kQuickBusyUs,
       [this](auto p, auto r) {
         if (accept(p[0] < kPoints)) putUnsigned(selected().points[p[0]], r);
       }},
      {kReadCorrection, kQuickBusyUs,
       [this](auto p, auto r) {
         if (accept(p[0] < kPoints)) putSignMagnitude(selected().corrections[p[0]], r);
       }},
      {kDisconnect, kRelayBusyUs,
       [this](auto, auto) {
         relayChange(true, [&] {
           mode_ = Mode::Open;
           range_ = 1;
         });
       }},
      {kSetDac, kMeasureBusyUs,
       [this](auto p, auto) { dac_ = static_cast<uint16_t>(p[0] * 256 + p[1]); }},
      {kReadDac, kQuickBusyUs, [this](auto, auto r) { putUnsigned(dac_, r); }},
  });
}

void ResistanceBoard::writeFactor(bool valid, const std::function<void(Factors&)>& change) {
  if (accept(calMode_ && valid)) change(selected());
}

std::optional<double> ResistanceBoard::ohms() const {
  switch (mode_) {
    case Mode::Passive:
      return passiveOhms(passiveCode_);
    case Mode::Active:
      return fullScaleOhms() * activeCode_ / 1e6;
    case Mode::Open:
      break;
  }
  return std::nullopt;
}

std::optional<double> ResistanceBoard::actualOhms() const {
  if (mode_ != Mode::Active) return ohms();
  double code = activeCode_;
  if (calibrated_) {
    auto counted = [](int16_t factor) { return factor == kUnsetFactor ? 0 : factor; };
    const Factors& f = store_[calSet_][range_ - 1];
    code = (code - counted(f.gains[1]) / 10.0) / (1 + 10.0 * counted(f.gains[0]) / 1e6);
  }
  return fullScaleOhms() * (code * (1 + gainErrorPpm(range_) / 1e6) + offsetErrorCodes(range_)) /
         1e6;
}

void ResistanceBoard::loadMakersCalibration() {
  for (auto& set : store_) {
    for (uint8_t r = 1; r <= kRanges; ++r) {
      Factors& f = set[r - 1];
      f.gains[0] = static_cast<int16_t>(gainErrorPpm(r) / 10);
      f.gains[1] = static_cast<int16_t>(std::lround(offsetErrorCodes(r) * 10));
    }
  }
}

double ResistanceBoard::fullScaleOhms(uint8_t range) {
  return 4.0 * std::pow(10.0, range - 1);
}

std::optional<double> ResistanceBoard::passiveOhms(uint8_t code) {
  if (code == kGigaohmCode) return 1e9;
  if (code % 16 != 0 || code > 144) return std::nullopt;
  // Code 16 is 1 Ω; each step of 16 is one decade up; code 0 shorts the terminals.
  return code == kShortCode ? 0.0 : std::pow(10.0, code / 16 - 1);
}

void ResistanceBoard::powerUp() {
  mode_ = Mode::Open;
  passiveCode_ = kShortCode;
  activeCode_ = 0;
  calibrated_ = false;
  range_ = 1;
  calSet_ = 0;
  calMode_ = false;
  dac_ = 0;
}

}  // namespace sim
