// Sending lines and reading answers: time limits, answers that come late, in pieces, without
// their terminator, with extra lines, as text that is no number or as a flood, a meter that is
// unplugged half-way, and a control that is disabled or set to another meter type.
#include <functional>
#include <string>
#include <vector>

#include "dmm_fixture.h"
#include "tests/support/member_calls.h"

namespace dmm::test {

using ::tavix::test::call;
namespace {

const std::string kIdentity = sim::MeterModel::kIdentity;

TEST_F(DmmTest, SendWithThePortClosedIs103) {
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*CLS"), DMMErr_CommNotOpen);
  std::string data = "old";
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, data), DMMErr_CommNotOpen);
  EXPECT_EQ(data, "");
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait), DMMErr_CommNotOpen);
  EXPECT_FALSE(dmm_.state().readingPending);
}

TEST_F(DmmTest, DisabledControlTalksToNothingAndSucceeds) {
  dmm_.setEnabled(false);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommOpen), DMMErr_None);
  double reading = 7;
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*RST"), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_DCV), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  EXPECT_EQ(reading, 0);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_Max), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispStoreCalibrationMessage, "x"), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait), DMMErr_None);
  EXPECT_FALSE(dmm_.state().readingPending);
  EXPECT_TRUE(lines().empty());
}

TEST_F(DmmTest, AnswerLosesItsLineEnds) {
  open();
  meter_.replaceAnswers(1, "+1.234E+00\r\n");
  std::string data;
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "READ?"), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, data), DMMErr_None);
  EXPECT_EQ(data, "+1.234E+00");
}

// ---- time limits ------------------------------------------------------------------------------

struct LimitCase {
  int16_t commTimeoutMs;
  bool lineFeed;
  int64_t expectedMs;
};

class SilentMeter : public DmmTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SilentMeter, NoDataWithinTheLimit) {
  open();
  meter_.setSilent(true);
  dmm_.setCommTimeout(GetParam().commTimeoutMs);
  dmm_.setLineFeedTerminated(GetParam().lineFeed);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*IDN?"), DMMErr_None);
  std::string data;
  EXPECT_EQ(msTaken([&] {
              EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, data), DMMErr_NoDataReceived);
            }),
            GetParam().expectedMs);
}

// The quiet rule polls every 50 ms and stops at the first poll at or past the limit; a limit of
// zero or below still gets its one poll. The line-feed rule waits exactly as long as the limit.
INSTANTIATE_TEST_SUITE_P(Limits, SilentMeter,
                         ::testing::Values(LimitCase{3000, false, 3000}, LimitCase{120, false, 150},
                                           LimitCase{0, false, 50}, LimitCase{-20, false, 50},
                                           LimitCase{3000, true, 3000}, LimitCase{120, true, 120},
                                           LimitCase{0, true, 0}, LimitCase{-20, true, 0}));

// ---- answers that go wrong --------------------------------------------------------------------

struct FaultCase {
  const char* name;
  std::function<void(sim::Hp34401a&)> inject;
  DMMErrs quietCode;  // read complete at the first quiet poll
  DMMErrs lineFeedCode;
  double reading;  // when the code is 0
  // How long the host is busy elsewhere before its next exchange. An answer that comes whole
  // but after the limit is discarded only when it has arrived by then; one that arrives in the
  // middle of the next exchange cannot be told from that exchange's answer.
  int64_t settleMs = 0;
};

class FaultyAnswer : public DmmTest,
                     public ::testing::WithParamInterface<std::tuple<FaultCase, bool>> {};

TEST_P(FaultyAnswer, GivesItsCodeWithinTheLimitAndLeavesNothingBehind) {
  const auto& [fault, lineFeed] = GetParam();
  dmm_.setLineFeedTerminated(lineFeed);
  openOnDcVolts();
  fault.inject(meter_);
  double reading = -1;
  const int64_t ms = msTaken([&, &f = fault, lf = lineFeed] {
    EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading),
              lf ? f.lineFeedCode : f.quietCode);
  });
  EXPECT_LE(ms, 20 + 3000 + kDrainPolls * 50);
  const DMMErrs code = lineFeed ? fault.lineFeedCode : fault.quietCode;
  if (code == DMMErr_None) EXPECT_DOUBLE_EQ(reading, fault.reading);
  if (code != DMMErr_None) EXPECT_EQ(reading, 0);

  // The next exchange sees its own answer only.
  clock_.advanceUs(fault.settleMs * 1000);
  meter_.setReading(2.5);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  EXPECT_DOUBLE_EQ(reading, 2.5);
  std::string data;
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*IDN?"), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, data), DMMErr_None);
  EXPECT_EQ(data, kIdentity);
}

const FaultCase kFaults[] = {
    {"NeverComes", [](sim::Hp34401a& m) { m.dropAnswers(1); }, DMMErr_NoDataReceived,
     DMMErr_NoDataReceived, 0},
    {"TooLate", [](sim::Hp34401a& m) { m.delayAnswers(1, 2'900'000); }, DMMErr_NoDataReceived,
     DMMErr_NoDataReceived, 0, 200},
    {"InQuickPieces", [](sim::Hp34401a& m) { m.splitAnswers(1, 4, 30'000); }, DMMErr_None,
     DMMErr_None, 1.2345},
    {"WithoutTerminator", [](sim::Hp34401a& m) { m.replaceAnswers(1, "+1.23450000E+00"); },
     DMMErr_None, DMMErr_NoDataReceived, 1.2345},
    {"WithAnExtraLine", [](sim::Hp34401a& m) { m.appendToAnswers(1, "+9.99000000E+00\r\n"); },
     DMMErr_None, DMMErr_None, 1.2345},
    {"NotANumber", [](sim::Hp34401a& m) { m.replaceAnswers(1, "OVLD\r\n"); },
     DMMErr_InvalidReadingReceived, DMMErr_InvalidReadingReceived, 0},
    {"Empty", [](sim::Hp34401a& m) { m.replaceAnswers(1, "\r\n"); }, DMMErr_InvalidReadingReceived,
     DMMErr_InvalidReadingReceived, 0},
    {"Huge", [](sim::Hp34401a& m) { m.replaceAnswers(1, std::string(200'000, '7') + "\r\n"); },
     DMMErr_InvalidReadingReceived, DMMErr_InvalidReadingReceived, 0},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultyAnswer,
                         ::testing::Combine(::testing::ValuesIn(kFaults), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_LineFeed" : "_Quiet");
                         });

TEST_F(DmmTest, QuietRuleTakesASlowFirstPieceForTheWholeAnswer) {
  // Why the line-feed rule exists: a pause longer than one poll inside an answer ends it.
  openOnDcVolts();
  meter_.splitAnswers(1, 2, 120'000);
  double reading = 0;
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  EXPECT_DOUBLE_EQ(reading, 1.2345);  // the first half, "+1.23450"

  dmm_.setLineFeedTerminated(true);
  meter_.splitAnswers(1, 2, 120'000);
  meter_.setReading(1.2345678);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispClearReadingsBuffer), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  EXPECT_DOUBLE_EQ(reading, 1.2345678);
}

TEST_F(DmmTest, MeterUnpluggedHalfWayThroughAnAnswer) {
  for (bool lineFeed : {false, true}) {
    SCOPED_TRACE(lineFeed ? "line feed" : "quiet");
    dmm_.setLineFeedTerminated(lineFeed);
    openOnDcVolts();
    meter_.vanishDuringAnswer(4);
    double reading = 0;
    // The quiet rule cannot tell the cut answer from a whole one; the line-feed rule can.
    EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading),
              lineFeed ? DMMErr_NoDataReceived : DMMErr_None);
    EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommCheck), DMMErr_System);
    EXPECT_EQ(dmm_.SystemErrorCode(), 5);  // EIO: the device has gone
    EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommClose), DMMErr_None);
  }
}

TEST_F(DmmTest, MeterThatNeverStopsTalkingFillsOnlyABoundedAnswer) {
  for (bool lineFeed : {false, true}) {
    SCOPED_TRACE(lineFeed ? "line feed" : "quiet");
    dmm_.setLineFeedTerminated(lineFeed);
    open();
    // A megabyte over a second, then the line end.
    meter_.replaceAnswers(1, std::string(1 << 20, '7') + "\r\n");
    meter_.splitAnswers(1, 1024, 1'000);
    ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*IDN?"), DMMErr_None);
    std::string data;
    EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, data), DMMErr_None);
    EXPECT_LE(data.size(), kMaxAnswerBytes);
    EXPECT_EQ(data.substr(0, 8), "77777777");
    EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommClose), DMMErr_None);
  }
}

TEST_F(DmmTest, ClearReadingsBufferDiscardsWhatIsComing) {
  open();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*IDN?"), DMMErr_None);
  const int64_t ms =
      msTaken([&] { EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispClearReadingsBuffer), DMMErr_None); });
  EXPECT_EQ(ms, 100);  // a poll that found the answer, then one that found nothing
  std::string data;
  dmm_.setCommTimeout(200);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, data), DMMErr_NoDataReceived);

  meter_.setSilent(true);
  EXPECT_EQ(msTaken([&] { call<dmm::DMMErrs>(dmm_, kDispClearReadingsBuffer); }), 41 * 50);
}

TEST_F(DmmTest, LateAnswerIsNotTakenForTheNextOne) {
  open();
  dmm_.setCommTimeout(200);
  meter_.delayAnswers(1, 300'000);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommCheck), DMMErr_NoDataReceived);
  clock_.advanceUs(500'000);  // the late identity has arrived meanwhile
  meter_.setReading(-0.5);
  double reading = 0;
  dmm_.setCommTimeout(3000);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  EXPECT_DOUBLE_EQ(reading, -0.5);
}

// ---- another meter type -------------------------------------------------------------------------

TEST_F(DmmTest, OtherMeterTypeIs102AndSendsNothing) {
  open();
  dmm_.setDMMType(1);
  std::string text;
  double value = 0;
  const std::vector<std::pair<const char*, std::function<DMMErrs()>>> calls = {
      {"SetFunction", [&] { return call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_DCV); }},
      {"SetResolution",
       [&] { return call<dmm::DMMErrs>(dmm_, kDispSetResolution, DMMResOpt_Min, 0); }},
      {"SetRange", [&] { return call<dmm::DMMErrs>(dmm_, kDispSetRange, DMMRangeOpt_Auto, 0); }},
      {"SetIntegrationTime", [&] { return call<dmm::DMMErrs>(dmm_, kDispSetIntegrationTime, 1); }},
      {"TakeReadingDontWait", [&] { return call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait); }},
      {"InitialiseDMM", [&] { return call<dmm::DMMErrs>(dmm_, kDispInitialiseDMM); }},
      {"TakeReading", [&] { return call<dmm::DMMErrs>(dmm_, kDispTakeReading, value); }},
      {"ResetDMM", [&] { return call<dmm::DMMErrs>(dmm_, kDispResetDMM); }},
      {"ClearDMMErrors", [&] { return call<dmm::DMMErrs>(dmm_, kDispClearDMMErrors); }},
      {"SendDataToDMM", [&] { return call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*RST"); }},
      {"GetDataFromDMM", [&] { return call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, text); }},
      {"ShowMessage", [&] { return call<dmm::DMMErrs>(dmm_, kDispShowMessage, "hi"); }},
      {"Beep", [&] { return call<dmm::DMMErrs>(dmm_, kDispBeep); }},
      {"CommCheck", [&] { return call<dmm::DMMErrs>(dmm_, kDispCommCheck); }},
      {"CommOpen", [&] { return call<dmm::DMMErrs>(dmm_, kDispCommOpen); }},
      {"ModeLocal", [&] { return call<dmm::DMMErrs>(dmm_, kDispModeLocal); }},
      {"ModeRemote", [&] { return call<dmm::DMMErrs>(dmm_, kDispModeRemote); }},
      {"GetDMMError", [&] { return call<dmm::DMMErrs>(dmm_, kDispGetDMMError, text); }},
      {"AllowCalibration",
       [&] { return call<dmm::DMMErrs>(dmm_, kDispAllowCalibration, true, "HP034401"); }},
      {"StoreCalibrationMessage",
       [&] { return call<dmm::DMMErrs>(dmm_, kDispStoreCalibrationMessage, "m"); }},
      {"PerformCalibration", [&] { return call<dmm::DMMErrs>(dmm_, kDispPerformCalibration, 1); }},
      {"RetrieveCalibrationMessage",
       [&] { return call<dmm::DMMErrs>(dmm_, kDispRetrieveCalibrationMessage, text); }},
      {"SetReadingMode",
       [&] { return call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_Min); }},
      {"SetNull", [&] { return call<dmm::DMMErrs>(dmm_, kDispSetNull, true); }},
      {"ClearReadingsBuffer", [&] { return call<dmm::DMMErrs>(dmm_, kDispClearReadingsBuffer); }},
      {"SetBeeper", [&] { return call<dmm::DMMErrs>(dmm_, kDispSetBeeper, true); }},
      {"CommClose", [&] { return call<dmm::DMMErrs>(dmm_, kDispCommClose); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), DMMErr_InvalidDMMType) << name;
  EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace dmm::test
