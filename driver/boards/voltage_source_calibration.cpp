// The voltage source board's calibration commands: calibration mode, its stored factors, the
// clearing of its factor tables, the raw DAC and the factor subset.
#include <cmath>
#include <optional>
#include <string>

#include "driver/boards/board_access.h"
#include "driver/boards/board_protocol.h"
#include "driver/boards/byte_codecs.h"
#include "driver/boards/calibration_guards.h"
#include "driver/boards/voltage_source_board.h"
#include "driver/error_codes.h"

namespace driver {
namespace {

enum CalCommand : uint8_t {
  kCmdSetDACLevel = 2,
  kCmdGetDACLevel = 12,
  kCmdGetRange = 14,
  kCmdEnterCal = 16,
  kCmdLeaveCal = 17,
  kCmdResetAll = 24,
  kCmdSetSubset = 27,
  kCmdGetSubset = 28,
  kCmdSetRange = 9,
  kCmdSelectSet = 44,
  kCmdSelectKind = 45,
  kCmdTableHandleOut = 96,
  kCmdTableHandleIn = 97,
  kCmdClearIndexed = 98,
  kCmdClearPoint = 99,
};

constexpr uint8_t kStatusFactorsInUse = 0x08;
constexpr uint32_t kFactorWriteMs = 5;
// The board rewrites its whole factor store before it takes the next command.
constexpr uint32_t kResetAllMs = 10'000;
constexpr uint8_t kLadderLimit = 64;
constexpr uint8_t kBoardRangeCount = 60;
constexpr uint8_t kClearedIndexes = 15;  // 0..14
constexpr uint8_t kClearedPoints = 4;    // 0..3

// The byte pair of an unset entry, and the value the driver shows for it.
constexpr uint8_t kUnsetByte = 255;
constexpr double kUnsetMarker = -1.0;

enum class Polarity : uint8_t { None, Positive, Negative };

// Which address byte goes before the value, and its largest accepted value.
struct IndexRule {
  enum Source : uint8_t { None, P3, P4 } source = None;
  uint8_t max = 255;
};
constexpr IndexRule kNoIndex{};
constexpr IndexRule P3Upto(uint8_t max) {
  return {IndexRule::P3, max};
}
constexpr IndexRule P4Upto(uint8_t max) {
  return {IndexRule::P4, max};
}

// How a written factor becomes its two bytes. E rounds halves to even, H rounds halves up,
// "tenths" is the value times ten rounded down.
enum class WriteCoding : uint8_t {
  Switch,           // one byte: 1 when the value is not 0
  SignedE,          // SM16(E(v)), |v| <= 32766
  SignedTenths,     // SM16(floor(10 v)), |floor(10 v)| <= 32766
  SignedH,          // SM16(H(v)), |v| < 32766
  UnsignedHMarker,  // U16(H(v)) below the row's limit, or the unset pair for -1
  UnsignedEMarker,  // U16(E(v)), or the unset pair for -1
};

struct WriteRow {
  uint8_t p1, p2;
  Polarity polarity;
  uint8_t command;
  WriteCoding coding;
  IndexRule first, second;
  double below = 0;  // UnsignedHMarker: the value must be below this
};

using enum Polarity;
using enum WriteCoding;

// clang-format off
constexpr WriteRow kWrites[] = {
    {0, 0,  None,     18,  Switch,          kNoIndex,     kNoIndex},
    {0, 1,  None,     56,  SignedE,         kNoIndex,     kNoIndex},
    {0, 10, None,     48,  SignedE,         kNoIndex,     kNoIndex},
    {0, 20, None,     50,  SignedE,         kNoIndex,     kNoIndex},
    {0, 30, None,     53,  SignedE,         P3Upto(5),    kNoIndex},
    {1, 20, Positive, 32,  SignedE,         kNoIndex,     kNoIndex},
    {1, 21, Negative, 32,  SignedE,         kNoIndex,     kNoIndex},
    {1, 22, Positive, 33,  SignedTenths,    kNoIndex,     kNoIndex},
    {1, 23, Negative, 33,  SignedTenths,    kNoIndex,     kNoIndex},
    {1, 24, Positive, 34,  SignedE,         kNoIndex,     kNoIndex},
    {1, 25, Negative, 34,  SignedE,         kNoIndex,     kNoIndex},
    {1, 26, Positive, 35,  SignedTenths,    kNoIndex,     kNoIndex},
    {1, 27, Negative, 35,  SignedTenths,    kNoIndex,     kNoIndex},
    {1, 40, Positive, 37,  UnsignedHMarker, P3Upto(9),    kNoIndex,  22'000},
    {1, 42, Negative, 37,  UnsignedHMarker, P3Upto(9),    kNoIndex,  22'000},
    {1, 41, Positive, 38,  SignedH,         P3Upto(9),    kNoIndex},
    {1, 43, Negative, 38,  SignedH,         P3Upto(9),    kNoIndex},
    {2, 0,  None,     98,  UnsignedHMarker, P4Upto(14),   kNoIndex,  65'534.5},
    {2, 1,  None,     99,  UnsignedEMarker, P4Upto(14),   P3Upto(3)},
    {2, 2,  None,     100, SignedH,         P4Upto(14),   P3Upto(3)},
};
// clang-format on

// How a read factor comes from its result bytes.
enum class ReadCoding : uint8_t {
  Byte,            // one result, the byte itself
  Signed,          // SD16
  SignedTenths,    // SD16 / 10
  UnsignedMarker,  // UD16, the unset pair as -1
  SignedMarker,    // SD16, the unset pair as -1
};

struct ReadRow {
  uint8_t p1, p2;
  Polarity polarity;
  uint8_t command;
  ReadCoding coding;
  IndexRule first, second;
};

// clang-format off
constexpr ReadRow kReads[] = {
    {0, 1,  None,     88,  ReadCoding::Signed,         kNoIndex,     kNoIndex},
    {0, 10, None,     80,  ReadCoding::Signed,         kNoIndex,     kNoIndex},
    {0, 20, None,     82,  ReadCoding::Signed,         kNoIndex,     kNoIndex},
    {0, 30, None,     85,  ReadCoding::Signed,         P3Upto(255),  kNoIndex},
    {1, 10, None,     76,  ReadCoding::Byte,           kNoIndex,     kNoIndex},
    {1, 11, None,     77,  ReadCoding::Byte,           kNoIndex,     kNoIndex},
    {1, 20, Positive, 64,  ReadCoding::Signed,         kNoIndex,     kNoIndex},
    {1, 21, Negative, 64,  ReadCoding::Signed,         kNoIndex,     kNoIndex},
    {1, 22, Positive, 65,  ReadCoding::SignedTenths,   kNoIndex,     kNoIndex},
    {1, 23, Negative, 65,  ReadCoding::SignedTenths,   kNoIndex,     kNoIndex},
    {1, 24, Positive, 66,  ReadCoding::Signed,         kNoIndex,     kNoIndex},
    {1, 25, Negative, 66,  ReadCoding::Signed,         kNoIndex,     kNoIndex},
    {1, 26, Positive, 67,  ReadCoding::SignedTenths,   kNoIndex,     kNoIndex},
    {1, 27, Negative, 67,  ReadCoding::SignedTenths,   kNoIndex,     kNoIndex},
    // The entries written with the unset marker read it back as the marker; as a plain
    // unsigned number it would read 65535.
    {1, 40, Positive, 69,  ReadCoding::UnsignedMarker, P3Upto(9),    kNoIndex},
    {1, 42, Negative, 69,  ReadCoding::UnsignedMarker, P3Upto(9),    kNoIndex},
    {1, 41, Positive, 70,  ReadCoding::Signed,         P3Upto(9),    kNoIndex},
    {1, 43, Negative, 70,  ReadCoding::Signed,         P3Upto(9),    kNoIndex},
    {2, 0,  None,     106, ReadCoding::SignedMarker,   P4Upto(14),   kNoIndex},
    {2, 1,  None,     107, ReadCoding::SignedMarker,   P4Upto(14),   P3Upto(3)},
    {2, 2,  None,     108, ReadCoding::Signed,         P4Upto(14),   P3Upto(3)},
};
// clang-format on

// The factor set (command 44) and kind (command 45) of each board range, and whether its factor
// tables are cleared; every range not listed has set 0, kind 0 and keeps its tables.
struct ClearRow {
  uint8_t boardRange;
  uint8_t set;
  uint8_t kind;
  bool tableCleared;
};
// clang-format off
constexpr ClearRow kClearRows[] = {
    {7, 5, 0, true},    {8, 5, 0, true},
    {13, 0, 1, false},  {14, 0, 1, false},
    {16, 1, 2, true},
    {17, 2, 1, true},   {18, 3, 1, true},   {19, 4, 1, true},
    {25, 9, 1, true},   {26, 10, 1, true},
    {29, 12, 1, true},  {30, 13, 1, true},  {31, 14, 1, true},
    {32, 15, 1, true},  {33, 16, 1, true},  {34, 17, 1, true},
    {39, 5, 1, true},
};
// clang-format on

ClearRow clearRowFor(uint8_t boardRange) {
  for (const ClearRow& row : kClearRows)
    if (row.boardRange == boardRange) return row;
  return {boardRange, 0, 0, false};
}

template <class Row, size_t N>
const Row* findRow(const Row (&rows)[N], uint8_t p1, uint8_t p2) {
  for (const Row& row : rows)
    if (row.p1 == p1 && row.p2 == p2) return &row;
  return nullptr;
}

// The address byte the rule names, or nothing when it is out of its bounds.
std::optional<uint8_t> indexByte(const IndexRule& rule, uint8_t p3, uint8_t p4) {
  const uint8_t v = rule.source == IndexRule::P3 ? p3 : p4;
  if (v > rule.max) return std::nullopt;
  return v;
}

// The parameter bytes before the value; false when an address byte is out of bounds.
bool addressBytes(const IndexRule& first, const IndexRule& second, uint8_t p3, uint8_t p4,
                  BoardBytes& params, uint8_t& count) {
  for (const IndexRule* rule : {&first, &second}) {
    if (rule->source == IndexRule::None) continue;
    const std::optional<uint8_t> b = indexByte(*rule, p3, p4);
    if (!b) return false;
    params[count++] = *b;
  }
  return true;
}

std::optional<Bytes2> signedBytes(double whole) {
  if (std::fabs(whole) > kSignMag16Max) return std::nullopt;
  return EncodeSignMag16(static_cast<int32_t>(whole));
}

std::optional<Bytes2> unsignedBytes(double whole) {
  if (whole < 0 || whole > 65535) return std::nullopt;
  return EncodeU16(static_cast<uint16_t>(whole));
}

// The two bytes of a factor, or nothing when it does not fit its encoding. The unset marker is
// -1 exactly; any other negative value of an unsigned entry is refused.
std::optional<Bytes2> encodeFactor(const WriteRow& row, double v) {
  const double e = std::nearbyint(v);  // halves to even (the default rounding mode)
  const double h = std::floor(v + 0.5);
  switch (row.coding) {
    case Switch:
      return Bytes2{static_cast<uint8_t>(v != 0 ? 1 : 0), 0};
    case SignedE:
      if (std::fabs(v) > kSignMag16Max) return std::nullopt;
      return signedBytes(e);
    case SignedTenths:
      return signedBytes(std::floor(v * 10));
    case SignedH:
      if (!(std::fabs(v) < kSignMag16Max)) return std::nullopt;
      return signedBytes(h);
    case UnsignedHMarker:
      if (v == kUnsetMarker) return Bytes2{kUnsetByte, kUnsetByte};
      if (!(v < row.below)) return std::nullopt;
      return unsignedBytes(h);
    case UnsignedEMarker:
      if (v == kUnsetMarker) return Bytes2{kUnsetByte, kUnsetByte};
      return unsignedBytes(e);
  }
  return std::nullopt;
}

double decodeFactor(ReadCoding coding, const BoardBytes& r) {
  const bool unset = r[0] == kUnsetByte && r[1] == kUnsetByte;
  switch (coding) {
    case ReadCoding::Byte:
      return r[0];
    case ReadCoding::Signed:
      return DecodeSignMag16(r[0], r[1]);
    case ReadCoding::SignedTenths:
      return DecodeSignMag16(r[0], r[1]) / 10.0;
    case ReadCoding::UnsignedMarker:
      return unset ? kUnsetMarker : DecodeU16(r[0], r[1]);
    case ReadCoding::SignedMarker:
      return unset ? kUnsetMarker : DecodeSignMag16(r[0], r[1]);
  }
  return 0;
}

}  // namespace

uint8_t VoltageSourceBoard::VSrcEnterCalMode() {
  board_.trace("EnterCalMode", "");
  const uint8_t r = board_.sendIfPresent(kCmdEnterCal, 1, {kCalEnterGuard});
  board_.waitReady();
  return r;
}

uint8_t VoltageSourceBoard::VSrcLeaveCalMode() {
  board_.trace("LeaveCalMode", "");
  return board_.sendAndWait(kCmdLeaveCal);
}

uint8_t VoltageSourceBoard::exchangeTableHandle() {
  if (const uint8_t r = board_.send(kCmdTableHandleIn); r != kErrNone) return r;
  BoardBytes handle{};
  if (const uint8_t r = board_.readResults(1, handle); r != kErrNone) return r;
  return board_.send(kCmdTableHandleOut, 1, {handle[0]});
}

uint8_t VoltageSourceBoard::VSrcCalSetFactor(uint8_t, uint8_t p1, uint8_t p2, uint8_t p3,
                                             uint8_t p4, double value, bool firstAfterSelect) {
  if (!std::isfinite(value)) return kErrInvalidParameter;
  if (p1 > 2) return kErrNone;
  const WriteRow* row = findRow(kWrites, p1, p2);
  if (!row) return kErrInvalidParameter;
  BoardBytes params{};
  uint8_t count = 0;
  if (!addressBytes(row->first, row->second, p3, p4, params, count)) return kErrInvalidParameter;
  const std::optional<Bytes2> bytes = encodeFactor(*row, value);
  if (!bytes) return kErrInvalidParameter;
  params[count++] = (*bytes)[0];
  if (row->coding != Switch) params[count++] = (*bytes)[1];

  if (p1 == 2 && firstAfterSelect && board_.present())
    if (const uint8_t r = exchangeTableHandle(); r != kErrNone) return r;
  if (row->polarity != None) VSrcSetPolarity(row->polarity == Positive);
  const uint8_t r = board_.sendIfPresent(row->command, count, params);
  board_.port().sleepMs(kFactorWriteMs);
  board_.waitReady();
  return r;
}

uint8_t VoltageSourceBoard::VSrcCalGetFactor(uint8_t, uint8_t p1, uint8_t p2, uint8_t p3,
                                             uint8_t p4, double& value, bool firstAfterSelect) {
  if (p1 > 2) return kErrNone;
  if (p1 == 0 && p2 == 0) {
    uint8_t status = 0;
    const uint8_t r = board_.present() ? board_.readStatus(status) : uint8_t{kErrNone};
    if (r == kErrNone) value = (status & kStatusFactorsInUse) ? 1.0 : 0.0;
    return r;
  }
  const ReadRow* row = findRow(kReads, p1, p2);
  if (!row) return kErrInvalidParameter;
  BoardBytes params{};
  uint8_t count = 0;
  if (!addressBytes(row->first, row->second, p3, p4, params, count)) return kErrInvalidParameter;

  if (p1 == 2 && firstAfterSelect && board_.present())
    if (const uint8_t r = exchangeTableHandle(); r != kErrNone) return r;
  if (row->polarity != None) VSrcSetPolarity(row->polarity == Positive);
  BoardBytes results{};
  if (board_.present()) {
    uint8_t r = board_.send(row->command, count, params);
    if (r == kErrNone) r = board_.readResults(row->coding == ReadCoding::Byte ? 1 : 2, results);
    if (r != kErrNone) return r;
  }
  value = decodeFactor(row->coding, results);
  return kErrNone;
}

uint8_t VoltageSourceBoard::VSrcCalClearFactors(uint8_t, bool keepExisting) {
  uint8_t failure = kErrNone;
  // Each step runs only while every step before it went through.
  const auto step = [&failure](uint8_t r) {
    if (failure == kErrNone) failure = r;
  };
  const auto sendAfterWait = [this, &failure, &step](uint8_t command, uint8_t count,
                                                     const BoardBytes& params) {
    if (failure != kErrNone) return;
    board_.waitReady();
    step(board_.sendIfPresent(command, count, params));
  };

  BoardBytes rangeInForce{};
  step(board_.sendIfPresent(kCmdGetRange));
  if (failure == kErrNone && board_.present()) step(board_.readResults(1, rangeInForce));

  if (!keepExisting && failure == kErrNone) {
    board_.trace("CalResetAll", "");
    step(board_.sendIfPresent(kCmdResetAll, 1, {kCalResetAllGuard}));
    if (failure == kErrNone) board_.port().sleepMs(kResetAllMs);
  }

  for (uint8_t range = 0; range < kBoardRangeCount; ++range) {
    const ClearRow row = clearRowFor(range);
    sendAfterWait(kCmdSetRange, 1, {range});
    sendAfterWait(kCmdSelectSet, 1, {row.set});
    sendAfterWait(kCmdSelectKind, 1, {row.kind});
    if (!row.tableCleared) continue;
    for (uint8_t i = 0; i < kClearedIndexes; ++i) {
      sendAfterWait(kCmdClearIndexed, 3, {i, kUnsetByte, kUnsetByte});
      for (uint8_t j = 0; j < kClearedPoints; ++j)
        sendAfterWait(kCmdClearPoint, 4, {i, j, kUnsetByte, kUnsetByte});
    }
  }

  board_.waitReady();
  sendAfterWait(kCmdSetRange, 1, {rangeInForce[0]});
  return failure;
}

uint8_t VoltageSourceBoard::VSrcSetDACLevel(uint8_t ladder, int32_t dac) {
  if (ladder >= kLadderLimit || dac < 0 || dac > 65535) return kErrInvalidParameter;
  const Bytes2 b = EncodeU16(static_cast<uint16_t>(dac));
  board_.trace("SetDACLevel", "Ladder=" + std::to_string(ladder) + ", DACHI=" +
                                  std::to_string(b[0]) + ", DACLO=" + std::to_string(b[1]));
  return board_.sendIfPresent(kCmdSetDACLevel, 3, {ladder, b[0], b[1]});
}

uint8_t VoltageSourceBoard::VSrcGetDACLevel(uint8_t& ladder, int32_t& dac) {
  BoardBytes results{};
  uint8_t r = board_.sendIfPresent(kCmdGetDACLevel);
  if (r == kErrNone && board_.present()) r = board_.readResults(3, results);
  BoardPort& port = board_.port();
  if (port.traceEnabled(BoardTrace::kCommand))
    port.trace(BoardTrace::kCommand, "8x8:VSrc-GetDACLevel", "",
               "DACHI=" + std::to_string(results[1]) + ", DACLO=" + std::to_string(results[2]));
  if (r == kErrNone) {
    ladder = results[0];
    dac = DecodeU16(results[1], results[2]);
  }
  return r;
}

uint8_t VoltageSourceBoard::VSrcSetCalFactorSubset(uint8_t subset) {
  board_.trace("SetCalFactorSubset", std::to_string(subset));
  return board_.sendIfPresent(kCmdSetSubset, 1, {subset});
}

uint8_t VoltageSourceBoard::VSrcGetCalFactorSubset(uint8_t& subset) {
  BoardBytes results{};
  uint8_t r = board_.sendIfPresent(kCmdGetSubset);
  if (r == kErrNone && board_.present()) r = board_.readResults(1, results);
  if (r == kErrNone) subset = results[0];
  return r;
}

}  // namespace driver
