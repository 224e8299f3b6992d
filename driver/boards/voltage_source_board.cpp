#include "driver/boards/voltage_source_board.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "automation/variant.h"
#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/byte_codecs.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

enum VSrcCommand : uint8_t {
  kCmdSetOutputCal = 0,
  kCmdSetOutputUncal = 1,
  kCmdSetPolarity = 8,
  kCmdSetRange = 9,
  kCmdSetACFreq = 25,
  kCmdModuleTemp = 114,
  kCmdShuntTemp = 115,
};

constexpr uint8_t kFlagOutputError = 0x02;
constexpr uint8_t kFlagCalFactorsMissing = 0x10;
constexpr double kCodeCeiling = 12'000'000;
constexpr double kFrequencyKilohertzAbove = 20'000;

struct RangeRow {
  uint8_t function;
  std::array<uint8_t, 4> boardRange;  // per range code 1..4; 0 none
};

// clang-format off
constexpr RangeRow kRangeTable[] = {
    {1,  {4, 1, 2, 3}},      // DC Volts (2 wire)
    {2,  {0, 0, 2, 3}},      // DC Volts (4 wire)
    {3,  {7, 8, 0, 0}},      // DC High Volts
    {4,  {16, 17, 18, 19}},  // AC Volts (2 wire)
    {32, {16, 17, 18, 19}},  // AC Volts (2 wire) HI FREQ
    {5,  {0, 0, 18, 19}},    // AC Volts (4 wire)
    {6,  {25, 26, 0, 0}},    // AC High Volts
    {7,  {9, 10, 11, 12}},   // DC Low Current
    {8,  {13, 0, 0, 0}},     // DC 2A Current
    {9,  {14, 0, 0, 0}},     // DC 20A Current
    {10, {29, 30, 31, 32}},  // AC Low Current
    {11, {33, 0, 0, 0}},     // AC 2A Current
    {12, {34, 0, 0, 0}},     // AC 20A Current
    {21, {35, 36, 0, 0}},    // Amplitude
    {22, {39, 0, 0, 0}},     // Amplitude (HV)
    {23, {37, 38, 0, 0}},    // Amplitude (50R)
    {27, {59, 59, 59, 59}},  // Cal DC Volts
    {29, {4, 1, 0, 0}},      // Thermocouple sim
};
// clang-format on

enum class ScaleVariant : uint8_t {
  Fixed,
  HighVolts,     // 11 / 300 on units with the 300 V range
  TopHighVolts,  // half the scale and limit for old high-voltage board firmware
};

struct ScaleRow {
  std::array<uint8_t, 3> codes;  // board ranges sharing the row; 0 pads
  double scale;
  double limit;
  bool bipolar;
  ScaleVariant variant;
};

// Every board range not listed has scale 0: its code is always 0.
// clang-format off
constexpr ScaleRow kScaleTable[] = {
    {{1, 12, 0},   50,     11'100'000, true,  ScaleVariant::Fixed},
    {{2, 13, 0},   5,      11'100'000, true,  ScaleVariant::Fixed},
    {{3, 14, 0},   0.5,    11'100'000, true,  ScaleVariant::Fixed},
    {{4, 11, 0},   500,    11'100'000, true,  ScaleVariant::Fixed},
    {{7, 0, 0},    0.05,   11'100'000, true,  ScaleVariant::HighVolts},
    {{8, 0, 0},    0.01,   10'500'000, true,  ScaleVariant::TopHighVolts},
    {{9, 0, 0},    50'000, 11'100'000, true,  ScaleVariant::Fixed},
    {{10, 0, 0},   5'000,  11'100'000, true,  ScaleVariant::Fixed},
    {{59, 0, 0},   1,      11'100'000, true,  ScaleVariant::Fixed},
    {{16, 31, 0},  500,    11'100'000, false, ScaleVariant::Fixed},
    {{17, 32, 37}, 50,     11'100'000, false, ScaleVariant::Fixed},
    {{18, 33, 0},  5,      11'100'000, false, ScaleVariant::Fixed},
    {{19, 34, 36}, 0.5,    11'100'000, false, ScaleVariant::Fixed},
    {{25, 0, 0},   0.05,   11'100'000, false, ScaleVariant::HighVolts},
    {{26, 0, 0},   0.01,   10'500'000, false, ScaleVariant::TopHighVolts},
    {{29, 0, 0},   50'000, 11'100'000, false, ScaleVariant::Fixed},
    {{30, 0, 0},   5'000,  11'100'000, false, ScaleVariant::Fixed},
    {{35, 0, 0},   25,     6'000'000,  false, ScaleVariant::Fixed},
    {{38, 0, 0},   1,      2'400'000,  false, ScaleVariant::Fixed},
    {{39, 0, 0},   0.05,   11'100'000, false, ScaleVariant::Fixed},
};
// clang-format on

}  // namespace

uint8_t VSrcBoardRange(uint8_t function, uint8_t range) {
  if (range < 1 || range > 4) return 0;
  for (const RangeRow& row : kRangeTable)
    if (row.function == function) return row.boardRange[range - 1];
  return 0;
}

VSrcScaling vsrcScalingFor(uint8_t boardRange, bool use300V, bool hvVersionFlag) {
  const VSrcScaling none{0, 11'100'000, false};
  if (boardRange == 0) return none;  // no range chosen; 0 is also the rows' padding
  for (const ScaleRow& row : kScaleTable) {
    if (std::find(row.codes.begin(), row.codes.end(), boardRange) == row.codes.end()) continue;
    switch (row.variant) {
      case ScaleVariant::HighVolts:
        return {use300V ? 11.0 / 300.0 : row.scale, row.limit, row.bipolar};
      case ScaleVariant::TopHighVolts:
        // Older high-voltage boards amplify twice as much, so half the control voltage will do.
        if (!hvVersionFlag) return {row.scale / 2, row.limit / 2, row.bipolar};
        return {row.scale, row.limit, row.bipolar};
      case ScaleVariant::Fixed:
        return {row.scale, row.limit, row.bipolar};
    }
  }
  return none;
}

VSrcScaling VoltageSourceBoard::scaling() const {
  return vsrcScalingFor(range_, board_.port().has300V(), hvVersionFlag_);
}

void VoltageSourceBoard::trace(const std::string& method, const std::string& params) const {
  board_.traceOperation(method, params);
}

uint8_t VoltageSourceBoard::VSrcSetBaseAddress() {
  trace("VSrc - Initialise", "");
  // Unlike the other boards, a failed assignment leaves the source marked absent: every output
  // of the unit depends on it, and nothing must be sent to a board that never answered.
  board_.setPresent(false);
  return BoardRoutineSetBaseAddress(board_, [this] {
    const uint8_t r = VSrcDisconnect();
    // The disconnect's last command must be done before the power-up reset is read away.
    if (r == kErrNone) {
      board_.waitReady();
      board_.waitReady();
    }
    return r;
  });
}

uint8_t VoltageSourceBoard::VSrcGetInfo(BoardInfo& info) const {
  return BoardRoutineGetInfo(board_, info);
}

uint8_t VoltageSourceBoard::VSrcCheckStatus() {
  return BoardRoutineCheckStatus(board_, [](uint8_t status) {
    return (status & kFlagOutputError) ? uint8_t{kErrVSourceOutput} : uint8_t{kErrNone};
  });
}

bool VoltageSourceBoard::vsrcReaches(double value) const {
  const VSrcScaling s = scaling();
  if (s.scale == 0) return value == 0;
  // Compared as whole codes: the limit in volts or amperes is no exact double, and the range's
  // very limit (222 V as 11 100 000) must not be refused for the last bit of a quotient.
  const double code = std::nearbyint(std::fabs(s.scale * value * 1'000'000));
  return code <= s.limit && code <= kCodeCeiling;
}

uint8_t VoltageSourceBoard::VSrcCheckCalFactors() {
  if (!board_.present() || !board_.checkIdent()) return kErrNone;
  uint8_t status = 0;
  if (const uint8_t r = board_.readStatus(status); r != kErrNone) return r;
  return (status & kFlagCalFactorsMissing) ? uint8_t{kErrVSourceCalFactorsMissing}
                                           : uint8_t{kErrNone};
}

uint8_t VoltageSourceBoard::VSrcDisconnect() {
  trace("VSrc - Disconnect", "");
  double actual = 0;
  if (const uint8_t r = VSrcSetOutput(0, actual, false); r != kErrNone) return r;
  const uint8_t r = VSrcSetPolarity(true);
  if (r == kErrNone) board_.waitReady();
  return r;
}

uint8_t VoltageSourceBoard::VSrcSetRange(uint8_t function, uint8_t terminal, uint8_t range) {
  trace("VSrc - SetRange", "Func=" + std::to_string(function) + ", Term=" +
                               std::to_string(terminal) + ",Rng=" + std::to_string(range));
  if (range < 1 || range > 4) return kErrInvalidRange;
  range_ = 0;
  const uint8_t boardRange = VSrcBoardRange(function, range);
  if (boardRange == 0) return kErrInvalidRange;
  range_ = boardRange;
  board_.trace("SetRange", std::to_string(boardRange));
  if (const uint8_t r = board_.sendIfPresent(kCmdSetRange, 1, {boardRange}); r != kErrNone)
    return r;
  double actual = 0;
  VSrcSetOutput(0, actual, false);
  board_.waitReady();
  return kErrNone;
}

uint8_t VoltageSourceBoard::VSrcSetOutput(double value, double& actual, bool useCal) {
  trace("VSrc - SetOutput", automation::formatGeneral(value));
  if (std::isnan(value)) return kErrInvalidParameter;
  const VSrcScaling s = scaling();

  double x = s.scale == 0 ? 0.0 : s.scale * value * 1'000'000;
  if (x > kCodeCeiling) x = kCodeCeiling;
  if (x < -kCodeCeiling) x = -kCodeCeiling;
  if (std::fabs(x) > s.limit) x = x < 0 ? -s.limit : s.limit;

  // Halves go to the even neighbour (the default rounding mode).
  const uint32_t m = static_cast<uint32_t>(std::nearbyint(std::fabs(x)));
  const BoardBytes p{static_cast<uint8_t>(m >> 24), static_cast<uint8_t>(m >> 16),
                     static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m)};

  const bool positive = x >= 0 || !s.bipolar;
  if (const uint8_t r = VSrcSetPolarity(positive); r != kErrNone) return r;

  board_.trace(useCal ? "SetOutputVoltage" : "SetOutputVoltageUncal", std::to_string(m));
  if (const uint8_t r = board_.sendIfPresent(useCal ? kCmdSetOutputCal : kCmdSetOutputUncal, 4, p);
      r != kErrNone)
    return r;

  if (s.scale != 0) {
    const double code = x < 0 ? -double(m) : double(m);
    actual = code / 1'000'000 / s.scale;
  } else {
    actual = 0;
  }
  board_.waitReady();
  return kErrNone;
}

uint8_t VoltageSourceBoard::VSrcSetACFreq(double hz) {
  if (!std::isfinite(hz)) return kErrInvalidParameter;
  const double whole = std::floor(hz + 0.5);
  uint8_t unit = 0;
  double n = whole;
  if (hz > kFrequencyKilohertzAbove) {
    n = std::nearbyint(whole / 1000);
    unit = 1;
  }
  // The count is a 32-bit integer on its way to the board; one beyond that cannot be sent.
  if (std::fabs(n) > 2'147'483'647.0) return kErrInvalidParameter;
  const uint16_t count = static_cast<uint16_t>(n < 0 ? 0 : n > 65535 ? 65535 : n);
  board_.trace("SetACFreq", std::to_string(count));
  const Bytes2 b = EncodeU16(count);
  return board_.sendIfPresent(kCmdSetACFreq, 3, {b[0], b[1], unit});
}

uint8_t VoltageSourceBoard::VSrcSetPolarity(bool positive) {
  board_.trace("SetPolarity", positive ? "POL_POS" : "POL_NEG");
  const uint8_t polarity = positive ? 0 : 1;
  const uint8_t r = board_.sendIfPresent(kCmdSetPolarity, 1, {polarity});
  if (r == kErrNone) board_.waitReady();
  return r;
}

uint8_t VoltageSourceBoard::VSrcGetTemperature(uint8_t source, double& degC) {
  if (source > 1) return kErrInvalidParameter;
  uint8_t r = board_.sendIfPresent(source == 0 ? kCmdModuleTemp : kCmdShuntTemp);
  if (r == kErrNone && board_.present()) {
    BoardBytes results{};
    r = board_.readResults(2, results);
    if (r == kErrNone) degC = DecodeSignMag16(results[0], results[1]) / 10.0;
  }
  BoardPort& port = board_.port();
  if (port.traceEnabled(BoardTrace::kTemperature))
    port.trace(BoardTrace::kTemperature,
               source == 0 ? "8x8:VSrc-GetModuleTemp" : "8x8:VSrc-GetShuntTemp", "",
               automation::formatGeneral(degC));
  return r;
}

}  // namespace driver
