// The values that cross a control's boundary: empty, a 16-bit Boolean (True is -1), a byte,
// 16- and 32-bit integers, a double, a text (UTF-8) and a date (days since 30 December 1899).
// Conversions follow the usual automation rules: numbers round half to even when they become
// integers, a value that does not fit is an overflow (6), a text that is no number a type
// mismatch (13).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace automation {

enum class VarType : uint8_t { Empty, Bool, Byte, I2, I4, R8, Str, Date, Any };

const char* typeName(VarType t);

struct Date {
  double days = 0;  // since 1899-12-30 00:00, the fraction is the time of day
  bool operator==(const Date&) const = default;
  static Date fromYmdHms(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);
};

// Automation error numbers raised by the dispatch layer and by the controls.
enum AutomationError : int {
  kErrNone = 0,
  kErrOverflow = 6,
  kErrTypeMismatch = 13,
  kErrSetNotSupportedAtRuntime = 382,
  kErrSetNotPermitted = 387,
  kErrMemberNotFound = 438,
  kErrArgumentNotOptional = 449,
  kErrWrongArgumentCount = 450,
  kErrCannotCreate = 429,
};

struct Error {
  int number = 0;
  std::string description;
  explicit operator bool() const { return number != 0; }
  static Error of(int number);  // with its standard description
};

class Variant {
 public:
  Variant() = default;
  static Variant boolean(bool b) { return Variant(Bool16{static_cast<int16_t>(b ? -1 : 0)}); }
  Variant(uint8_t v) : v_(v) {}
  Variant(int16_t v) : v_(v) {}
  Variant(int32_t v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(Date v) : v_(v) {}

  // The zero of a type (False, 0, "", the zero date): what an in/out argument the caller left
  // out starts from. Empty for Empty and Any.
  static Variant zeroOf(VarType t);

  VarType type() const;
  bool isEmpty() const { return type() == VarType::Empty; }

  // Converts to `t`; on failure returns nothing and sets `err` (6 or 13).
  std::optional<Variant> to(VarType t, Error* err = nullptr) const;

  // Unchecked accessors for a variant already of that type.
  bool asBool() const;
  uint8_t asByte() const { return std::get<uint8_t>(v_); }
  int16_t asI2() const { return std::get<int16_t>(v_); }
  int32_t asI4() const { return std::get<int32_t>(v_); }
  double asR8() const { return std::get<double>(v_); }
  const std::string& asStr() const { return std::get<std::string>(v_); }
  Date asDate() const { return std::get<Date>(v_); }

  // The default text form: decimal integers, "True"/"False", doubles in general number form
  // ("0.1", "1E+20", "1.5E-07"), dates as "2026-12-12" or "2026-12-12 13:45:00".
  std::string text() const;

  bool operator==(const Variant& o) const { return v_ == o.v_; }

 private:
  struct Bool16 {
    int16_t v;
    bool operator==(const Bool16&) const = default;
  };
  explicit Variant(Bool16 b) : v_(b) {}

  std::variant<std::monostate, Bool16, uint8_t, int16_t, int32_t, double, std::string, Date> v_;
};

// General number form of a double with up to 15 significant digits, '.' as separator.
std::string formatGeneral(double v);
std::string formatDate(Date d);
// Parses a date "YYYY-MM-DD[ HH:MM[:SS]]" or a number of days.
std::optional<Date> parseDate(const std::string& text);

}  // namespace automation
