/*
 * Pins the behaviour of Variant conversion, the standard Error texts, general number formatting,
 * and the day-count Date type. Most checks are tables walked by a loop, with SCOPED_TRACE naming
 * the failing row. Each conversion row expects either a value of the target type, or an error
 * number whose description equals the standard text for it.
 */
#include "automation/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace automation {
namespace {

// These builders return typed Variants; the casts pick the constructor, so I2(-1) is an I2 and not
// an I4.
Variant B(bool b) {
  return Variant::boolean(b);
}
Variant U1(int v) {
  return Variant(static_cast<uint8_t>(v));
}
Variant I2(int v) {
  return Variant(static_cast<int16_t>(v));
}
Variant I4(int32_t v) {
  return Variant(v);
}

struct ConversionCase {
  Variant from;
  VarType to;
  Variant expected;  // ignored when `error` is set
  // Zero means success is expected; otherwise this is the error number the conversion must report.
  int error = 0;
};

TEST(VariantTest, ConvertsLikeClassicAutomation) {
  // Rounding examples: 2.5 goes to even 2 and 3.5 to 4. 255.5 rounds to 256, past Byte, so it
  // overflows; -0.5 rounds to zero and fits, while -0.6 rounds to -1 and does not. Hex text is
  // read as a bit pattern of the target width, so &HFFFF as I2 is -1, while &H10000 as I4 is
  // 65536.
  const ConversionCase cases[] = {
      // Numbers to integers round half to even; what does not fit overflows.
      {I4(7), VarType::Byte, U1(7)},
      {2.5, VarType::I2, I2(2)},
      {3.5, VarType::I2, I2(4)},
      {-2.5, VarType::I2, I2(-2)},
      {254.5, VarType::Byte, U1(254)},
      {255.5, VarType::Byte, {}, kErrOverflow},
      {-0.5, VarType::Byte, U1(0)},
      {-0.6, VarType::Byte, {}, kErrOverflow},
      {I4(40000), VarType::I2, {}, kErrOverflow},
      {2147483647.5, VarType::I4, {}, kErrOverflow},
      {-2147483648.4, VarType::I4, I4(-2147483647 - 1)},
      {std::numeric_limits<double>::quiet_NaN(), VarType::I4, {}, kErrOverflow},
      {U1(200), VarType::R8, 200.0},
      // Booleans are -1/0 as numbers; any non-zero number is True.
      {B(true), VarType::I2, I2(-1)},
      {B(true), VarType::Byte, {}, kErrOverflow},
      {B(false), VarType::R8, 0.0},
      {I2(0), VarType::Bool, B(false)},
      {0.1, VarType::Bool, B(true)},
      // Texts are read in the C locale, whole, with spaces around allowed.
      {" 12 ", VarType::I2, I2(12)},
      {"-1", VarType::Byte, {}, kErrOverflow},
      {"1.5e3", VarType::R8, 1500.0},
      {"+.5", VarType::R8, 0.5},
      {"&H1F", VarType::Byte, U1(31)},
      {"&HFFFF", VarType::I2, I2(-1)},
      {"&H10000", VarType::I4, I4(65536)},
      {"12abc", VarType::I2, {}, kErrTypeMismatch},
      {"", VarType::I2, {}, kErrTypeMismatch},
      {"1,5", VarType::R8, {}, kErrTypeMismatch},
      {"nan", VarType::R8, {}, kErrTypeMismatch},
      {"&HXYZ", VarType::I4, {}, kErrTypeMismatch},
      {"1e400", VarType::R8, {}, kErrOverflow},
      {"-1e400", VarType::R8, {}, kErrOverflow},
      {"1e-400", VarType::R8, 0.0},
      {"300", VarType::Byte, {}, kErrOverflow},
      {"tRuE", VarType::Bool, B(true)},
      {" FALSE ", VarType::Bool, B(false)},
      {"0", VarType::Bool, B(false)},
      {"-3", VarType::Bool, B(true)},
      {"yes", VarType::Bool, {}, kErrTypeMismatch},
      // Dates are days since 1899-12-30.
      {"2026-12-12", VarType::Date, Date{46368}},
      {"2026-02-30", VarType::Date, {}, kErrTypeMismatch},
      {Date{46368.5}, VarType::R8, 46368.5},
      {46368.25, VarType::Date, Date{46368.25}},
      {1e10, VarType::Date, {}, kErrOverflow},
      // Empty is 0, False or "".
      {Variant(), VarType::I2, I2(0)},
      {Variant(), VarType::Bool, B(false)},
      {Variant(), VarType::Str, ""},
      {Variant(), VarType::Date, Date{0}},
      // Anything becomes its default text; Any keeps the value as it is.
      {1.5, VarType::Str, "1.5"},
      {B(true), VarType::Str, "True"},
      {I2(-7), VarType::Str, "-7"},
      {Date{46368.75}, VarType::Str, "2026-12-12 18:00:00"},
      {"x", VarType::Any, "x"},
      {U1(3), VarType::Any, U1(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(typeName(c.from.type())) + " '" + c.from.text() + "' to " +
                 typeName(c.to));
    Error err;
    auto v = c.from.to(c.to, &err);
    if (c.error) {
      EXPECT_FALSE(v.has_value());
      EXPECT_EQ(err.number, c.error);
      EXPECT_EQ(err.description, Error::of(c.error).description);
    } else {
      ASSERT_TRUE(v.has_value()) << err.number;
      // A conversion to Any returns the value unchanged, so the expected type is the source's.
      EXPECT_EQ(v->type(), c.to == VarType::Any ? c.from.type() : c.to);
      EXPECT_EQ(*v, c.expected) << v->text();
      // Success must also leave err unset, not merely return a value.
      EXPECT_FALSE(err);
    }
  }
}

TEST(VariantTest, BooleanIsSixteenBitsWithTrueAllSet) {
  Variant t = Variant::boolean(true);
  EXPECT_EQ(t.type(), VarType::Bool);
  EXPECT_TRUE(t.asBool());
  // True converts to -1, all bits set, not to 1.
  EXPECT_EQ(t.to(VarType::I4)->asI4(), -1);
  EXPECT_EQ(t.text(), "True");
  EXPECT_EQ(Variant::boolean(false).text(), "False");
}

TEST(VariantTest, StandardErrorTexts) {
  const std::pair<int, const char*> rows[] = {
      {6, "Overflow"},
      {13, "Type mismatch"},
      {382, "Set not supported at run time"},
      {387, "Set not permitted"},
      {438, "Object doesn't support this property or method"},
      {449, "Argument not optional"},
      {450, "Wrong number of arguments or invalid property assignment"},
      {429, "ActiveX component can't create object"},
  };
  for (const auto& [number, text] : rows) {
    Error e = Error::of(number);
    EXPECT_EQ(e.number, number);
    EXPECT_EQ(e.description, text);
    EXPECT_TRUE(e);
  }
  // An Error tests true only when it holds a non-zero number.
  EXPECT_FALSE(Error::of(0));
}

// Output keeps at most 15 significant digits. So 1234567890123456 switches to exponent form,
// 999999999999999.9 rounds up to 1E+15, and 0.1 + 0.2 prints as 0.3. Values below 0.0001, such as
// 0.00001, use exponent form, and negative zero prints as 0.
TEST(VariantTest, FormatGeneral) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, const char*> rows[] = {
      {1e20, "1E+20"},
      {1.5e-7, "1.5E-07"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {10, "10"},
      {100, "100"},
      {123456789012345, "123456789012345"},
      {1234567890123456, "1.23456789012346E+15"},
      {999999999999999.9, "1E+15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1.0 / 3, "0.333333333333333"},
      {0.1 + 0.2, "0.3"},
      {-1e100, "-1E+100"},
      {0.0, "0"},
      {-0.0, "0"},
      {std::nan(""), "NaN"},
      {inf, "Inf"},
      {-inf, "-Inf"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(formatGeneral(value), text) << value;
}

TEST(VariantTest, DatesCountDaysFromTheEpoch) {
  EXPECT_EQ(Date::fromYmdHms(1899, 12, 30).days, 0);
  EXPECT_EQ(Date::fromYmdHms(1900, 1, 1).days, 2);
  // 18:00 is three quarters of a day, so the fraction is .75.
  EXPECT_EQ(Date::fromYmdHms(2026, 12, 12, 18).days, 46368.75);
  // Before the epoch the fraction is still the time of that day.
  EXPECT_EQ(Date::fromYmdHms(1899, 12, 29, 6).days, -1.25);
  EXPECT_EQ(formatDate(Date{-1.25}), "1899-12-29 06:00:00");

  EXPECT_EQ(formatDate(Date{46368}), "2026-12-12");
  EXPECT_EQ(formatDate(Date::fromYmdHms(2026, 12, 12, 13, 45)), "2026-12-12 13:45:00");
  // A time a hair before midnight rounds to the next day.
  EXPECT_EQ(formatDate(Date{1.9999999999}), "1900-01-01");
}

TEST(VariantTest, ParseDate) {
  const std::pair<const char*, std::optional<Date>> rows[] = {
      {"2026-12-12", Date{46368}},
      {"2026-12-12 18:00", Date{46368.75}},
      {" 2026-12-12 18:00:00 ", Date{46368.75}},
      {"2024-02-29", Date::fromYmdHms(2024, 2, 29)},
      {"45000.5", Date{45000.5}},
      {"2023-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-02-30", std::nullopt},
      {"2026-12-12 24:00", std::nullopt},
      {"2026-12-12 12:60", std::nullopt},
      {"2026-12-12 12", std::nullopt},
      {"2026-12-12x", std::nullopt},
      {"tomorrow", std::nullopt},
      {"", std::nullopt},
  };
  // The rows check the ranges. February 29 parses only in a leap year, and month 13, hour 24 and
  // minute 60 fail. An hour with no minutes fails, as does trailing text, and a bare number is
  // read as a day count.
  for (const auto& [text, expected] : rows) EXPECT_EQ(parseDate(text), expected) << text;
  // Text written by formatDate reads back as the same date.
  for (double days : {0.0, 46368.0, 46368.5, -1.25, 2958465.0}) {
    auto d = parseDate(formatDate(Date{days}));
    ASSERT_TRUE(d) << days;
    EXPECT_NEAR(d->days, days, 1e-9);
  }
}

}  // namespace
}  // namespace automation
