/*
 * Checks the frame checksum on fixed byte strings, that a built frame holds the command byte, only
 * the counted parameters and a closing checksum, the decimal rendering of a frame, and the
 * result-code texts, where an unknown code is named by its number.
 */
#include <gtest/gtest.h>

#include "buslink/frame.h"
#include "buslink/result_codes.h"
#include "bexa_fixture.h"

namespace bexa {
namespace {

using test::bytes;

TEST(Frame, ChecksumWorkedValues) {
  struct Case {
    std::string covered;
    int checksum;
  } cases[] = {
      {"", 42},
      {bytes({0x00}), 0x2B},
      {bytes({0x33}), 0x86},
      {bytes({0x30, 0x10, 0x55}), 0xC7},
      {bytes({0x00, 0x2A}), 0xE1},
      {bytes({0x29, 0x03, 0x08, 0xA5, 0x01}), 0x19},
  };
  for (const auto& c : cases) EXPECT_EQ(computeFrameChecksum(c.covered), c.checksum);
}

TEST(Frame, BuildSendsOnlyTheCountedParameters) {
  const uint8_t p[4] = {0x10, 0x55, 0xEE, 0xEE};
  // Matches the 0xC7 checksum case: the checksum covers the command and the counted parameters,
  // and the two 0xEE bytes never go out.
  EXPECT_EQ(buildFrame(0x30, 2, p), bytes({0x30, 0x10, 0x55, 0xC7}));
  EXPECT_EQ(buildFrame(0x33, 0, p), bytes({0x33, 0x86}));
  EXPECT_EQ(decimalBytes(bytes({0x30, 0x10, 0x55, 0xC7})), "48,16,85,199");
}

TEST(ResultCodes, Texts) {
  EXPECT_EQ(resultText(0), "Ok");
  EXPECT_EQ(resultText(22), "Comms Error: Invalid reply received");
  EXPECT_EQ(resultText(40), "Error: Invalid Parameter");
  EXPECT_EQ(resultText(30), "Unknown error code:30");
  EXPECT_EQ(resultText(255), "Unknown error code:255");
}

}  // namespace
}  // namespace bexa
