#include "driver/boards/byte_codecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace driver {
namespace {

TEST(ByteCodecs, DecimalFloatEncodings) {
  struct Case {
    double value;
    Bytes4 bytes;
  };
  const Case cases[] = {
      {1000, {0, 0, 3, 232}},
      {0.5, {129, 0, 0, 5}},
      {-2.5, {129, 128, 0, 25}},
      {10'000'000, {1, 15, 66, 64}},
      {0, {0, 0, 0, 0}},
      {8'388'607, {0, 127, 255, 255}},
      {8'388'608, {1, 12, 204, 205}},  // one digit less, rounded
      {1.25, {130, 0, 0, 125}},
      {-0.001, {131, 128, 0, 1}},
      {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeDecFloat(c.value), c.bytes) << c.value;
}

TEST(ByteCodecs, DecimalFloatReplies) {
  struct Case {
    Bytes4 bytes;
    double value;
  };
  // clang-format off
  const Case cases[] = {
      {{131, 0, 39, 16}, 10.0},
      {{3, 0, 39, 16}, 10'000'000},  // bit 7 clear: a positive power
      {{2, 15, 66, 64}, 100e6},      // a 100 MHz echo
      {{129, 128, 0, 25}, -2.5},
      {{1, 128, 0, 25}, -250},
      {{0, 127, 255, 255}, 8'388'607},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(DecodeDecFloat(c.bytes), c.value);
  // A count of decimals reads the same with or without bit 7.
  EXPECT_EQ(DecodeDecimalCount({3, 0, 39, 16}), 10.0);
  EXPECT_EQ(DecodeDecimalCount({131, 128, 39, 16}), -10.0);
  // What the encoder writes reads back as it was.
  for (double v : {100e6, 1e7, 1000.0, 0.5, -2.5, 1.25, 0.1})
    EXPECT_EQ(DecodeDecFloat(EncodeDecFloat(v)), v) << v;
}

TEST(ByteCodecs, SixteenBitCodecs) {
  EXPECT_EQ(EncodeU16(0x1234), (Bytes2{0x12, 0x34}));
  EXPECT_EQ(EncodeU16(65535), (Bytes2{255, 255}));
  EXPECT_EQ(DecodeU16(0x12, 0x34), 0x1234);

  EXPECT_EQ(EncodeSignMag16(-300), (Bytes2{129, 44}));
  EXPECT_EQ(DecodeSignMag16(129, 44), -300);
  EXPECT_EQ(EncodeSignMag16(300), (Bytes2{1, 44}));
  EXPECT_EQ(EncodeSignMag16(-32766), (Bytes2{255, 254}));
  EXPECT_EQ(DecodeSignMag16(255, 254), -32766);
  EXPECT_TRUE(signMag16Fits(-32766));
  EXPECT_FALSE(signMag16Fits(32767));
  EXPECT_FALSE(signMag16Fits(-40000));
}

}  // namespace
}  // namespace driver
