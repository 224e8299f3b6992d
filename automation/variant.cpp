/*
 * Converts automation values between their kinds and to and from text. `Variant::to` returns a
 * copy for the same type or `Any` and uses `text()` for a string target. Every other source is
 * first made a double (True as -1, Empty as 0) and handed to `fromNumber`, which rounds and
 * range-checks. Texts go through `parseNumber` (decimal or "&H" hex) or `parseDate` first.
 * `text()` uses `formatGeneral` and `formatDate`. Dates become calendar days through the civil-day
 * helpers, shifted by `kEpochToUnixDays`.
 */
#include "automation/variant.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace automation {

namespace {

// Standard texts of the automation errors this layer and the controls raise.
struct ErrorText {
  int number;
  const char* text;
};
// `Error::of` scans this table in order; a nonzero number not listed here gets a generic
// description instead.
constexpr ErrorText kErrorTexts[] = {
    {kErrOverflow, "Overflow"},
    {kErrTypeMismatch, "Type mismatch"},
    {kErrSetNotSupportedAtRuntime, "Set not supported at run time"},
    {kErrSetNotPermitted, "Set not permitted"},
    {kErrMemberNotFound, "Object doesn't support this property or method"},
    {kErrArgumentNotOptional, "Argument not optional"},
    {kErrWrongArgumentCount, "Wrong number of arguments or invalid property assignment"},
    {kErrCannotCreate, "ActiveX component can't create object"},
};

// Dates span the years 100 to 9999, as in classic automation.
constexpr double kMinDateDays = -657434.0;          // 0100-01-01
// The fraction is one second short of a whole day, so 9999-12-31 23:59:59 fits but the following
// midnight does not.
constexpr double kMaxDateDays = 2958465.999988426;  // 9999-12-31 23:59:59
// Days from 1970-01-01 back to the automation epoch 1899-12-30.
constexpr int64_t kEpochToUnixDays = 25569;
constexpr int kSecondsPerDay = 86400;

// `err` may be null for callers that only look at the returned optional; a later failure
// overwrites an earlier one.
void fail(Error* err, int number) {
  if (err) *err = Error::of(number);
}

// Only spaces and tabs are stripped; a newline or other whitespace stays and makes the text fail
// to parse.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Case folding covers ASCII letters only; any other byte must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "&H" followed by 1 to 8 hex digits. Up to four digits make a 16-bit integer and more make a
// 32-bit one, both two's complement, so "&HFFFF" is -1 as it is in classic automation.
std::optional<double> parseHex(std::string_view s) {
  // The size bounds allow 1 to 8 digits after "&H", so the value always fits a uint32_t. A sign
  // before "&" is not accepted here, and `parseNumber` then rejects it as a type mismatch.
  if (s.size() < 3 || s.size() > 10 || s[0] != '&' || (s[1] != 'H' && s[1] != 'h')) return {};
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return {};
  // The digit count picks the width, not the value: "&HFFFF" (4 digits) is int16 -1, while
  // "&H0FFFF" (5 digits) is int32 65535.
  if (s.size() - 2 <= 4) return static_cast<double>(static_cast<int16_t>(v));
  return static_cast<double>(static_cast<int32_t>(v));
}

// The power of ten of the leading digit of an unsigned decimal number ("123e4" is 6, "0.05" is
// -2); only its sign matters, to tell an overflow from an underflow.
long decimalMagnitude(std::string_view s) {
  // Starting at -1 puts the first significant digit before the point at 0. Leading zeros before
  // the point change nothing, and each zero right after the point lowers the magnitude by one.
  long magnitude = -1;
  bool seenPoint = false, seenDigit = false;
  size_t i = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      seenPoint = true;
    } else if (s[i] != '0' || seenDigit) {
      if (!seenPoint) ++magnitude;
      seenDigit = true;
    } else if (seenPoint) {
      --magnitude;
    }
  }
  long exponent = 0;
  // The callers pass only text that `from_chars` consumed whole, so anything after 'e' is a
  // well-formed exponent; a bare trailing "e" adds nothing.
  if (i + 1 < s.size()) {
    std::string_view e = s.substr(i + 1);
    if (e.front() == '+') e.remove_prefix(1);
    if (e.empty()) return magnitude;
    // An exponent too long for a long is far beyond any double either way.
    if (std::from_chars(e.data(), e.data() + e.size(), exponent).ec != std::errc())
      exponent = e.front() == '-' ? -100000 : 100000;
  }
  return magnitude + exponent;
}

// A number in the C locale's form; the whole text (spaces aside) must be the number.
// Returns 0 on success, else the error number (13 not a number, 6 out of double range).
int parseNumber(std::string_view text, double* out) {
  std::string_view s = trim(text);
  // Hex is tried before the sign is taken off, so only an unsigned "&H" form is hex.
  if (auto hex = parseHex(s)) {
    *out = *hex;
    return 0;
  }
  bool negative = false;
  // The sign is stripped by hand because `std::from_chars` does not accept a leading '+'.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars also takes "inf" and "nan", which are no numbers here.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.'))
    return kErrTypeMismatch;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing text such as "1.5x" makes the whole value a type mismatch rather than 1.5.
  if (end != s.data() + s.size()) return kErrTypeMismatch;
  // `from_chars` reports both overflow and underflow as out of range. For example, "1e400" has
  // magnitude 400 and is overflow 6, while "1e-400" has magnitude -400 and becomes 0 (or -0 with a
  // leading '-').
  if (ec == std::errc::result_out_of_range) {
    // Underflow is a zero; only a too large magnitude is an overflow.
    if (decimalMagnitude(s) >= 0) return kErrOverflow;
    v = 0;
  } else if (ec != std::errc()) {
    return kErrTypeMismatch;
  }
  *out = negative ? -v : v;
  return 0;
}

// Rounds half to even, independent of the floating-point rounding mode.
double roundHalfEven(double x) {
  // Example: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3 and fmod(-3, 2) is nonzero, so
  // the result is -2.
  double fl = std::floor(x);
  double diff = x - fl;
  if (diff < 0.5) return fl;
  if (diff > 0.5) return fl + 1;
  return std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
}

// A number as the variant of numeric type `t` (Bool, Byte, I2, I4, R8 or Date).
std::optional<Variant> fromNumber(double x, VarType t, Error* err) {
  // NaN and a rounded value outside [lo, hi] both give nothing, which the switch turns into
  // overflow 6. For example, 254.5 becomes Byte 254, while 255.5 rounds to 256 and overflows.
  auto integer = [&](double lo, double hi) -> std::optional<double> {
    if (std::isnan(x)) return {};
    double r = roundHalfEven(x);
    if (r < lo || r > hi) return {};
    return r;
  };
  switch (t) {
    case VarType::Bool:
      return Variant::boolean(x != 0);
    case VarType::Byte:
      if (auto r = integer(0, 255)) return Variant(static_cast<uint8_t>(*r));
      break;
    case VarType::I2:
      if (auto r = integer(-32768, 32767)) return Variant(static_cast<int16_t>(*r));
      break;
    case VarType::I4:
      if (auto r = integer(-2147483648.0, 2147483647.0)) return Variant(static_cast<int32_t>(*r));
      break;
    // R8 takes any double unchecked, including NaN and infinities.
    case VarType::R8:
      return Variant(x);
    // A date is range-checked but never rounded; NaN fails both comparisons and counts as an
    // overflow.
    case VarType::Date:
      if (x >= kMinDateDays && x <= kMaxDateDays) return Variant(Date{x});
      break;
    // Only the numeric targets reach the switch from `to()`, so a type mismatch here means a
    // non-numeric target.
    default:
      fail(err, kErrTypeMismatch);
      return {};
  }
  // Every range failure in the cases above breaks out of the switch to here.
  fail(err, kErrOverflow);
  return {};
}

// Proleptic Gregorian calendar <-> days since 1970-01-01 (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, int m, int d) {
  // March-based years put the leap day at the end of the computed year. For example, 1899-12-30
  // gives -25569, so adding `kEpochToUnixDays` yields day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// This is the inverse of `daysFromCivil`: day 0 gives 1970-01-01.
void civilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

bool isLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12; `parseDate` checks the month before it calls this.
int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Reads minWidth to maxWidth decimal digits from the front of `s`.
bool takeDigits(std::string_view& s, size_t minWidth, size_t maxWidth, int* out) {
  // At most `maxWidth` digits are read, so with widths of 4 or less `v` cannot overflow. On
  // failure `s` is left untouched, so a caller can fall back to another form.
  size_t n = 0;
  int v = 0;
  while (n < s.size() && n < maxWidth && s[n] >= '0' && s[n] <= '9') v = v * 10 + (s[n++] - '0');
  if (n < minWidth) return false;
  s.remove_prefix(n);
  *out = v;
  return true;
}

bool takeChar(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

// `Any` shows as "Variant"; a value outside the enum gives "Unknown" instead of reading past the
// array.
const char* typeName(VarType t) {
  // In the order of VarType.
  static constexpr const char* kNames[] = {"Empty",  "Boolean", "Byte", "Integer", "Long",
                                           "Double", "String",  "Date", "Variant"};
  auto index = static_cast<size_t>(t);
  return index < std::size(kNames) ? kNames[index] : "Unknown";
}

Error Error::of(int number) {
  for (const auto& row : kErrorTexts)
    if (row.number == number) return {number, row.text};
  // Zero is not in the table, so it is checked after the scan and yields an Error that tests
  // false.
  if (number == 0) return {};
  return {number, "Application-defined or object-defined error"};
}

// Before the epoch the whole part counts days backwards while the fraction still runs forwards
// from that day's midnight: 1899-12-29 06:00 is -1.25, not -0.75.
Date Date::fromYmdHms(int y, int mo, int d, int h, int mi, int s) {
  // There is no range check here; `parseDate` validates the fields before it calls this. For
  // example, 1900-01-01 12:00 is day 2 plus 0.5, giving 2.5.
  int64_t day = daysFromCivil(y, mo, d) + kEpochToUnixDays;
  double time = (h * 3600.0 + mi * 60.0 + s) / kSecondsPerDay;
  return Date{day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time};
}

Variant Variant::zeroOf(VarType t) {
  switch (t) {
    case VarType::Bool:
      return boolean(false);
    case VarType::Byte:
      return Variant(uint8_t{0});
    case VarType::I2:
      return Variant(int16_t{0});
    case VarType::I4:
      return Variant(int32_t{0});
    case VarType::R8:
      return Variant(0.0);
    case VarType::Str:
      return Variant(std::string());
    case VarType::Date:
      return Variant(Date{});
    case VarType::Empty:
    case VarType::Any:
      break;
  }
  return Variant();
}

// The table must follow the alternative order of `v_` in the header, because `index()` selects the
// entry; a new alternative needs a new row here.
VarType Variant::type() const {
  static constexpr VarType kByIndex[] = {VarType::Empty, VarType::Bool, VarType::Byte,
                                         VarType::I2,    VarType::I4,   VarType::R8,
                                         VarType::Str,   VarType::Date};
  return kByIndex[v_.index()];
}

bool Variant::asBool() const {
  // True is stored as -1, but any nonzero value reads as true.
  return std::get<Bool16>(v_).v != 0;
}

std::optional<Variant> Variant::to(VarType t, Error* err) const {
  const VarType from = type();
  // The string target comes before the Empty refusal, so converting to `Str` never fails (Empty
  // gives "").
  if (t == VarType::Any || t == from) return *this;
  if (t == VarType::Str) return Variant(text());
  if (t == VarType::Empty) {
    fail(err, kErrTypeMismatch);
    return {};
  }
  switch (from) {
    case VarType::Empty:
      return fromNumber(0, t, err);
    case VarType::Bool:
      // True becomes -1 here, so True to I2 is -1, while True to Byte is overflow 6.
      return fromNumber(asBool() ? -1 : 0, t, err);
    case VarType::Byte:
      return fromNumber(asByte(), t, err);
    case VarType::I2:
      return fromNumber(asI2(), t, err);
    case VarType::I4:
      return fromNumber(asI4(), t, err);
    case VarType::R8:
      return fromNumber(asR8(), t, err);
    case VarType::Date:
      return fromNumber(asDate().days, t, err);
    case VarType::Str: {
      const std::string& s = asStr();
      // Only a Bool target accepts the words; any other text falls through to number parsing. So
      // "1" gives True, "0" gives False, and "yes" is a type mismatch.
      if (t == VarType::Bool) {
        std::string_view word = trim(s);
        if (equalsNoCase(word, "True")) return boolean(true);
        if (equalsNoCase(word, "False")) return boolean(false);
      }
      // Every date-text failure, even an out-of-range number such as "1e9", reports 13 rather than
      // 6.
      if (t == VarType::Date) {
        if (auto d = parseDate(s)) return Variant(*d);
        fail(err, kErrTypeMismatch);
        return {};
      }
      double x = 0;
      // `parseNumber` returns either 6 or 13, and that number is passed on unchanged.
      if (int e = parseNumber(s, &x)) {
        fail(err, e);
        return {};
      }
      return fromNumber(x, t, err);
    }
    case VarType::Any:
      break;
  }
  fail(err, kErrTypeMismatch);
  return {};
}

std::string Variant::text() const {
  switch (type()) {
    case VarType::Empty:
      return {};
    case VarType::Bool:
      return asBool() ? "True" : "False";
    case VarType::Byte:
      return std::to_string(asByte());
    case VarType::I2:
      return std::to_string(asI2());
    case VarType::I4:
      return std::to_string(asI4());
    case VarType::R8:
      return formatGeneral(asR8());
    case VarType::Str:
      return asStr();
    case VarType::Date:
      return formatDate(asDate());
    case VarType::Any:
      break;
  }
  return {};
}

std::string formatGeneral(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  if (v == 0) return "0";  // also -0

  // 15 significant digits in scientific form: "d.dddddddddddddde±xx", rounded once.
  std::array<char, 64> buf{};
  // A precision of 14 in scientific form gives 15 significant digits rounded once, so 0.1+0.2
  // prints as "0.3".
  auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, 14);
  std::string_view sci(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  const bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  const size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view expText = sci.substr(ePos + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // For example, 1e20 becomes "1E+20" and 1.5e-7 becomes "1.5E-07", since the exponent is padded
  // to two digits.
  if (exponent < -4 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += e;
  } else if (exponent < 0) {
    // For example, 0.05 has digits "5" and exponent -2, which gives "0." + one "0" + "5" = "0.05".
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    // For example, 1200 has digits "12" and intDigits 4, so it is padded to "1200"; 1234.5 splits
    // as "1234" + "." + "5".
    if (digits.size() <= intDigits) {
      out += digits + std::string(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  }
  return out;
}

std::string formatDate(Date d) {
  // Out-of-range days and NaN (which fails the negated test) are shown as plain numbers instead of
  // a calendar date.
  if (!(d.days >= kMinDateDays && d.days <= kMaxDateDays)) return formatGeneral(d.days);
  double whole = std::trunc(d.days);
  int64_t day = static_cast<int64_t>(whole);
  // The absolute value matches how `fromYmdHms` stores dates before the epoch. For example, -1.25
  // has whole part -1 and 21600 seconds, which gives 1899-12-29 06:00.
  int64_t seconds = std::llround(std::fabs(d.days - whole) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {  // rounds up to the next midnight
    seconds -= kSecondsPerDay;
    day += 1;
  }
  int y = 0, m = 0, dd = 0;
  civilFromDays(day - kEpochToUnixDays, &y, &m, &dd);
  char buf[40];
  // An exact midnight prints without a time, so "2026-12-12 00:00" reads back as "2026-12-12".
  if (seconds == 0) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, dd,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
  }
  return buf;
}

std::optional<Date> parseDate(const std::string& text) {
  std::string_view s = trim(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  std::string_view rest = s;
  // The calendar form is tried first, and the parse falls back to a day count only when four
  // digits and '-' do not open the text. A bad calendar date such as "2026-13-01" fails outright,
  // while "12345" is read as 12345 days.
  if (takeDigits(rest, 4, 4, &y) && takeChar(rest, '-')) {
    if (!takeDigits(rest, 1, 2, &mo) || !takeChar(rest, '-') || !takeDigits(rest, 1, 2, &d))
      return {};
    if (!rest.empty()) {
      // Either ' ' or 'T' may separate date and time, and any further spaces or tabs before the
      // hour are skipped.
      if (!takeChar(rest, ' ') && !takeChar(rest, 'T')) return {};
      rest = trim(rest);
      // The hour may have one or two digits, but minutes and the optional seconds need exactly
      // two.
      if (!takeDigits(rest, 1, 2, &h) || !takeChar(rest, ':') || !takeDigits(rest, 2, 2, &mi))
        return {};
      if (takeChar(rest, ':') && !takeDigits(rest, 2, 2, &sec)) return {};
      if (!rest.empty()) return {};
    }
    // The month is range-checked before `daysInMonth` uses it to index its table, and years below
    // 100 fall outside the date range.
    if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo)) return {};
    if (h > 23 || mi > 59 || sec > 59) return {};
    return Date::fromYmdHms(y, mo, d, h, mi, sec);
  }
  double days = 0;
  if (parseNumber(s, &days) != 0) return {};
  // A plain day count must lie within the same range that `formatDate` can show as a calendar
  // date.
  if (!(days >= kMinDateDays && days <= kMaxDateDays)) return {};
  return Date{days};
}

}  // namespace automation
