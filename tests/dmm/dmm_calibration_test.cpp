// The meter's own calibration: unsecuring with the caller's code, the calibration message as
// the meter really answers it (a quoted string), and calibration values.
#include <string>
#include <vector>

#include "dmm_fixture.h"
#include "tests/support/member_calls.h"

namespace dmm::test {

using ::tavix::test::call;
namespace {

using Lines = std::vector<std::string>;

// Unsecuring sends the state command with the caller's code and then asks for the state back. The
// code "  HP034401 " reaches the meter as "HP034401", so surrounding spaces are trimmed before
// sending.
TEST_F(DmmTest, AllowCalibrationWithTheSecurityCode) {
  open();
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, true, "  HP034401 "), DMMErr_None);
  EXPECT_EQ(lines(), (Lines{"CALibration:SECure:STATe OFF,HP034401", "CALibration:SECure:STATe?"}));
  // 200 virtual ms pass between setting the secure state and asking for it.
  EXPECT_EQ(gapMs(0, 1), 200);
  EXPECT_FALSE(meter_.model().calibrationSecured());

  // Passing false with the same code secures the meter again.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, false, "HP034401"), DMMErr_None);
  EXPECT_TRUE(meter_.model().calibrationSecured());
  // The meter refuses a wrong code and stays secured, so the control reports OperationFailed.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, true, "WRONG"), DMMErr_OperationFailed);
  EXPECT_TRUE(meter_.model().calibrationSecured());
}

TEST_F(DmmTest, SecurityCodeThatWouldChangeTheCommandIsRefused) {
  open();
  // A semicolon, a line break or a quote in the code could add or change commands. Each one is
  // refused.
  for (const char* const code : {"HP034401;*RST", "HP034401\nCAL:STR \"x\"", "\"HP034401\""}) {
    EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, true, code), DMMErr_OperationFailed)
        << code;
  }
  // The refusal comes before sending, so not even the first code's command reaches the meter.
  EXPECT_TRUE(lines().empty());
}

TEST_F(DmmTest, StoredMessageIsReadBackWithoutTheMetersQuotes) {
  open();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, true, "HP034401"), DMMErr_None);
  // Only the message's own lines remain after this, not the unsecuring lines.
  forget();
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispStoreCalibrationMessage, "Cal 2024-05 \"lab 3\""),
            DMMErr_None);
  // Each inner quote is doubled inside the quoted string. For example, "lab 3" in quotes goes out
  // as ""lab 3"" inside the outer quotes.
  EXPECT_EQ(lines(),
            (Lines{"CALibration:STRing \"Cal 2024-05 \"\"lab 3\"\"\"", "CALibration:STRing?"}));
  EXPECT_EQ(meter_.model().calibrationMessage(), "Cal 2024-05 \"lab 3\"");
  std::string message;
  // Retrieval strips the meter's outer quotes and undoubles the inner ones, giving back the text
  // exactly as it was stored.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispRetrieveCalibrationMessage, message), DMMErr_None);
  EXPECT_EQ(message, "Cal 2024-05 \"lab 3\"");
}

TEST_F(DmmTest, MessageTheMeterDidNotStoreIs113) {
  open();  // still secured: the meter refuses the message
  // Calibration is still secured, so the meter keeps no message and the read-back shows it.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispStoreCalibrationMessage, "Cal 2024"),
            DMMErr_OperationFailed);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, true, "HP034401"), DMMErr_None);
  forget();
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispStoreCalibrationMessage, std::string(41, 'x')),
            DMMErr_OperationFailed)
      << "longer than the meter keeps";
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispStoreCalibrationMessage, "two\nlines"),
            DMMErr_OperationFailed);
  // The over-long message was sent and queried, which gives two lines. The line-break message
  // added none.
  EXPECT_EQ(lines().size(), 2u) << "the line break is refused before sending";
}

TEST_F(DmmTest, PerformCalibrationLeavesTheVerdictToTheCaller) {
  open();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, true, "HP034401"), DMMErr_None);
  forget();
  // The value is sent and read back, then "CALibration?" is sent. Its verdict is left unread.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispPerformCalibration, 10), DMMErr_None);
  EXPECT_EQ(lines(), (Lines{"CALibration:VALue 10", "CALibration:VALue?", "CALibration?"}));
  std::string verdict;
  // The verdict is read separately with a longer timeout.
  dmm_.setCommTimeout(2000);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, verdict), DMMErr_None);
  EXPECT_EQ(verdict, "+0");
  EXPECT_EQ(meter_.model().calibrationCount(), 1);

  // The meter answers with nine significant digits.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispPerformCalibration, 1.23456789012), DMMErr_None);
  // Clearing drops the verdict the previous calibration left unread before the next call.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispClearReadingsBuffer), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispPerformCalibration, -0.0001), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispClearReadingsBuffer), DMMErr_None);

  // The value reads back as 11 instead of 10, so the call fails.
  meter_.replaceAnswers(1, "+1.10000000E+01\r\n");
  forget();
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispPerformCalibration, 10), DMMErr_OperationFailed);
  EXPECT_EQ(lines().size(), 2u) << "no calibration when the value did not take";
  // Infinity is refused before sending: the count stays at the two lines from the failed call.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispPerformCalibration, 1.0 / 0.0), DMMErr_OperationFailed);
  EXPECT_EQ(lines().size(), 2u);
}

}  // namespace
}  // namespace dmm::test
