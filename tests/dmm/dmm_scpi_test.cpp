// The lines each measurement method sends, its pauses, the checks of the meter's answers and
// the refusals of arguments and functions.
#include <clocale>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "dmm_fixture.h"
#include "tests/support/member_calls.h"

namespace dmm::test {

using ::tavix::test::call;
namespace {

using Lines = std::vector<std::string>;

// One row of the table: an optional function selected first, the call, its expected code and the
// exact lines the meter must hear.
struct LinesCase {
  const char* name;
  int32_t function;  // selected first (-1: none)
  std::function<DMMErrs(DMMControl&)> call;
  DMMErrs code;
  Lines lines;
};

class MethodLines : public DmmTest, public ::testing::WithParamInterface<LinesCase> {};

// Lines sent while selecting the function are forgotten, so only the call's own lines are
// compared.
TEST_P(MethodLines, SendsExactlyTheseLines) {
  open();
  if (GetParam().function != DMMFunc_Unknown)
    ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, GetParam().function), DMMErr_None);
  forget();
  EXPECT_EQ(GetParam().call(dmm_), GetParam().code);
  EXPECT_EQ(lines(), GetParam().lines);
}

// The lambdas capture nothing, so by-reference outputs go to these globals, which every case
// shares.
double gReading = 0;
std::string gText;

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodLines,
    ::testing::Values(
        LinesCase{
            "FourWireOhms",
            -1,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetFunction, DMMFunc_RES4); },
            DMMErr_None,
            {"CONFigure:FRESistance", "CONFigure?"}},
        LinesCase{
            "DcVoltRatio",
            -1,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetFunction, DMMFunc_DCVRATIO); },
            DMMErr_None,
            {"CONFigure:VOLTage:DC:RATio", "CONFigure?"}},
        LinesCase{"FunctionOutOfTable",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetFunction, 11); },
                  DMMErr_FuncNotSupported,
                  {}},
        LinesCase{"FunctionUnknown",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetFunction, -1); },
                  DMMErr_FuncNotSupported,
                  {}},
        LinesCase{
            "AutoRangeDcCurrent",
            DMMFunc_DCI,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetRange, DMMRangeOpt_Auto, 0); },
            DMMErr_None,
            {"CURRent:DC:RANGe:AUTO ON"}},
        LinesCase{"RangeValue",
                  DMMFunc_DCV,
                  [](DMMControl& d) {
                    // A whole value is written without decimals: 10 becomes "10".
                    return call<dmm::DMMErrs>(d, kDispSetRange, DMMRangeOpt_Value, 10);
                  },
                  DMMErr_None,
                  {"VOLTage:DC:RANGe 10"}},
        LinesCase{"SmallRangeValue",
                  DMMFunc_ACI,
                  [](DMMControl& d) {
                    // A small value is written in exponent form: 0.00001 becomes "1E-05".
                    return call<dmm::DMMErrs>(d, kDispSetRange, DMMRangeOpt_Value, 0.00001);
                  },
                  DMMErr_None,
                  {"CURRent:AC:RANGe 1E-05"}},
        LinesCase{
            "RangeMinOhms",
            DMMFunc_RES,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetRange, DMMRangeOpt_Min, 0); },
            DMMErr_None,
            {"RESistance:RANGe MIN"}},
        LinesCase{
            "RangeOfFrequency",
            DMMFunc_FREQ,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetRange, DMMRangeOpt_Max, 0); },
            DMMErr_None,
            {}},
        LinesCase{"RangeOptionAbove",
                  DMMFunc_DCV,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetRange, 4, 0); },
                  DMMErr_InvalidRangeOpt,
                  {}},
        LinesCase{"RangeOptionBelow",
                  DMMFunc_DCV,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetRange, -1, 0); },
                  DMMErr_InvalidRangeOpt,
                  {}},
        LinesCase{"RangeNotANumber",
                  DMMFunc_DCV,
                  [](DMMControl& d) {
                    // NaN is refused as a range option before anything is sent.
                    return call<dmm::DMMErrs>(d, kDispSetRange, DMMRangeOpt_Value, 0.0 / 0.0);
                  },
                  DMMErr_InvalidRangeOpt,
                  {}},
        LinesCase{"ResolutionMaxAcVolts",
                  DMMFunc_ACV,
                  [](DMMControl& d) {
                    return call<dmm::DMMErrs>(d, kDispSetResolution, DMMResOpt_Max, 0);
                  },
                  DMMErr_None,
                  {"VOLTage:AC:RESolution MAX"}},
        LinesCase{"ResolutionOfFrequency",
                  DMMFunc_FREQ,
                  [](DMMControl& d) {
                    // Frequency resolution goes out through CONF together with the range, both MAX
                    // here.
                    return call<dmm::DMMErrs>(d, kDispSetResolution, DMMResOpt_Max, 0);
                  },
                  DMMErr_None,
                  {"CONF:FREQuency MAX,MAX"}},
        LinesCase{"ResolutionValueOfPeriod",
                  DMMFunc_PERIOD,
                  [](DMMControl& d) {
                    // The period resolution value is paired with a MAX range: "CONF:PERiod
                    // MAX,0.0001".
                    return call<dmm::DMMErrs>(d, kDispSetResolution, DMMResOpt_Value, 0.0001);
                  },
                  DMMErr_None,
                  {"CONF:PERiod MAX,0.0001"}},
        LinesCase{"ResolutionOfContinuity",
                  DMMFunc_CONTINUITY,
                  [](DMMControl& d) {
                    // Continuity accepts a resolution but sends nothing for it.
                    return call<dmm::DMMErrs>(d, kDispSetResolution, DMMResOpt_Min, 0);
                  },
                  DMMErr_None,
                  {}},
        LinesCase{"ResolutionOption",
                  DMMFunc_DCV,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetResolution, 3, 0); },
                  DMMErr_InvalidResOpt,
                  {}},
        LinesCase{
            "FastIntegration",
            DMMFunc_DCV,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetIntegrationTime, 0.0205); },
            DMMErr_None,
            {"VOLTage:DC:NPLC 0.02"}},
        LinesCase{
            "FifthOfACycle",
            DMMFunc_RES,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetIntegrationTime, 0.19); },
            DMMErr_None,
            {"RESistance:NPLC 0.2"}},
        LinesCase{"IntegrationOfContinuity",
                  DMMFunc_CONTINUITY,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetIntegrationTime, 10); },
                  DMMErr_None,
                  {"CONT:NPLC 10"}},
        LinesCase{"IntegrationOfDiode",
                  DMMFunc_DIODE,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetIntegrationTime, 1); },
                  DMMErr_None,
                  {"DIODe:NPLC 1"}},
        LinesCase{"IntegrationOfAcVolts",
                  DMMFunc_ACV,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetIntegrationTime, 1); },
                  DMMErr_InvalidForFunc,
                  {}},
        LinesCase{"IntegrationOfPeriod",
                  DMMFunc_PERIOD,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetIntegrationTime, 1); },
                  DMMErr_InvalidForFunc,
                  {}},
        LinesCase{
            "RangeWithoutFunction",
            -1,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetRange, DMMRangeOpt_Auto, 0); },
            DMMErr_CurrentFuncUnknown,
            {}},
        LinesCase{"ReadingModeAbove",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetReadingMode, 3); },
                  DMMErr_InvalidReadingMode,
                  {}},
        LinesCase{"ReadingModeBelow",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetReadingMode, -1); },
                  DMMErr_InvalidReadingMode,
                  {}},
        LinesCase{"AllReadingsWithoutStatistics",
                  -1,
                  [](DMMControl& d) {
                    // With statistics not running, only the math function is asked. From a
                    // statistics mode, All also turns math off.
                    return call<dmm::DMMErrs>(d, kDispSetReadingMode, DMMReadMode_All);
                  },
                  DMMErr_None,
                  {"CALCulate:FUNCtion?"}},
        LinesCase{"MinimumReadings",
                  DMMFunc_DCV,
                  [](DMMControl& d) {
                    // Min selects the AVERage function, turns math on, and reads both settings
                    // back to check them.
                    return call<dmm::DMMErrs>(d, kDispSetReadingMode, DMMReadMode_Min);
                  },
                  DMMErr_None,
                  {"CALCulate:FUNCtion AVERage", "CALCulate:STATe ON", "CALCulate:FUNCtion?",
                   "CALCulate:STATe?"}},
        LinesCase{"Reading",
                  DMMFunc_DCV,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispTakeReading, gReading); },
                  DMMErr_None,
                  {"TRIGger:SOURce IMMediate", "READ?"}},
        LinesCase{"InitialiseDMM",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispInitialiseDMM); },
                  DMMErr_None,
                  {"*RST", "*CLS", "SYSTem:REMote"}},
        LinesCase{"ResetDMM",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispResetDMM); },
                  DMMErr_None,
                  {"*RST", "*CLS"}},
        LinesCase{"ClearDMMErrors",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispClearDMMErrors); },
                  DMMErr_None,
                  {"*CLS"}},
        LinesCase{"ModeLocal",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispModeLocal); },
                  DMMErr_None,
                  {"SYSTem:LOCal"}},
        LinesCase{"ModeRemote",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispModeRemote); },
                  DMMErr_None,
                  {"SYSTem:REMote"}},
        LinesCase{"Beep",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispBeep); },
                  DMMErr_None,
                  {"SYSTem:BEEPer"}},
        LinesCase{"BeeperOn",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetBeeper, true); },
                  DMMErr_None,
                  {"SYSTem:BEEPer:STATe ON"}},
        LinesCase{"BeeperOff",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispSetBeeper, false); },
                  DMMErr_None,
                  {"SYSTem:BEEPer:STATe OFF"}},
        LinesCase{
            "ShowMessage",
            -1,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispShowMessage, "say \"hi\""); },
            DMMErr_None,
            {"DISPlay:TEXT \"say \"\"hi\"\"\""}},
        LinesCase{
            "MessageWithLineBreak",
            -1,
            [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispShowMessage, "one\n*RST"); },
            DMMErr_OperationFailed,
            {}},
        LinesCase{"CommCheck",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispCommCheck); },
                  DMMErr_None,
                  {"*IDN?"}},
        LinesCase{"GetDMMError",
                  -1,
                  [](DMMControl& d) { return call<dmm::DMMErrs>(d, kDispGetDMMError, gText); },
                  DMMErr_None,
                  {"SYSTEM:ERRor?"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DmmTest, SetFunctionChecksTheMetersAnswer) {
  open();
  // Setting the function sends CONFigure and then CONFigure? to check what the meter took.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_RES4), DMMErr_None);
  EXPECT_EQ(dmm_.CurrentFunction(), DMMFunc_RES4);
  EXPECT_EQ(meter_.model().function(), sim::MeterFunction::FourWireResistance);
  // The check comes 500 virtual ms after the configure line.
  EXPECT_EQ(gapMs(0, 1), 500);

  // The meter now claims DC volts, which is not what was asked.
  meter_.replaceAnswers(1, "\"VOLT +1.000000E+01,+3.000000E-06\"\r\n");
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_RES4), DMMErr_OperationFailed);
  // A failed check leaves the function Unknown, not the earlier RES4.
  EXPECT_EQ(dmm_.CurrentFunction(), DMMFunc_Unknown);

  // With no answer at all, the result is NoDataReceived instead of OperationFailed.
  meter_.dropAnswers(1);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_DCV), DMMErr_NoDataReceived);
  EXPECT_EQ(dmm_.CurrentFunction(), DMMFunc_Unknown);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, 11), DMMErr_FuncNotSupported);
}

TEST_F(DmmTest, PausesAfterSettings) {
  openOnDcVolts();
  struct Row {
    const char* name;
    std::function<DMMErrs()> call;
    int64_t ms;
  };
  // The expected virtual ms each setting takes, pause included. ClearDMMErrors takes none.
  const Row rows[] = {
      {"SetRange", [&] { return call<dmm::DMMErrs>(dmm_, kDispSetRange, DMMRangeOpt_Value, 100); },
       500},
      {"SetResolution",
       [&] { return call<dmm::DMMErrs>(dmm_, kDispSetResolution, DMMResOpt_Min, 0); }, 200},
      {"SetIntegrationTime", [&] { return call<dmm::DMMErrs>(dmm_, kDispSetIntegrationTime, 1); },
       100},
      {"InitialiseDMM", [&] { return call<dmm::DMMErrs>(dmm_, kDispInitialiseDMM); }, 400},
      {"ResetDMM", [&] { return call<dmm::DMMErrs>(dmm_, kDispResetDMM); }, 300},
      {"ClearDMMErrors", [&] { return call<dmm::DMMErrs>(dmm_, kDispClearDMMErrors); }, 0},
  };
  // DC volts is selected again before each row, because reset and initialise forget the function.
  for (const auto& row : rows) {
    ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_DCV), DMMErr_None);
    EXPECT_EQ(msTaken([&] { EXPECT_EQ(row.call(), DMMErr_None) << row.name; }), row.ms) << row.name;
  }
  forget();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispInitialiseDMM), DMMErr_None);
  EXPECT_EQ(gapMs(0, 1), 100);
  EXPECT_EQ(gapMs(1, 2), 100);
  double reading = 0;
  forget();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  // The reading waits 20 ms between setting the trigger source and READ?.
  EXPECT_EQ(gapMs(0, 1), 20);
}

TEST_F(DmmTest, SettingsPauseAlsoWhenTheSendFails) {
  openOnDcVolts();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommClose), DMMErr_None);
  // The port is closed, so the send fails with CommNotOpen, but SetRange still takes its 500 ms
  // pause.
  EXPECT_EQ(msTaken([&] {
              EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetRange, DMMRangeOpt_Min, 0),
                        DMMErr_CommNotOpen);
            }),
            500);
}

TEST_F(DmmTest, FunctionIsForgottenOnResetAndInitialise) {
  openOnDcVolts();
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispResetDMM), DMMErr_None);
  // After reset, range setting fails with CurrentFuncUnknown until a function is selected again.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetRange, DMMRangeOpt_Auto, 0),
            DMMErr_CurrentFuncUnknown);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_DCV), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispInitialiseDMM), DMMErr_None);
  // Initialise forgets the function the same way reset does.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetIntegrationTime, 1), DMMErr_CurrentFuncUnknown);
  EXPECT_EQ(dmm_.CurrentFunction(), DMMFunc_Unknown);
}

TEST_F(DmmTest, StatisticsModesReplaceTheReading) {
  std::vector<double> values = {1.5, -0.25, 4.0};
  size_t next = 0;
  // Readings cycle through 1.5, -0.25, 4.0, so the statistics have known inputs.
  meter_.setReadingSource([&] { return values[next++ % values.size()]; });
  openOnDcVolts();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_Max), DMMErr_None);
  EXPECT_TRUE(meter_.model().mathEnabled());
  double reading = 0;
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  forget();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  // In a statistics mode, READ? is followed by the statistic query, whose answer becomes the
  // reading. The maximum of 1.5, -0.25 and 4.0 is 4.0.
  EXPECT_EQ(lines(), (Lines{"TRIGger:SOURce IMMediate", "READ?", "CALCulate:AVERage:MAXimum?"}));
  EXPECT_DOUBLE_EQ(reading, 4.0);

  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_Min),
            DMMErr_None);  // restarts the statistics
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  // After the restart the readings are 1.5 and then -0.25, so the minimum is -0.25.
  EXPECT_DOUBLE_EQ(reading, -0.25);

  forget();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_All), DMMErr_None);
  // Leaving statistics asks the function, turns math off and reads the state back.
  EXPECT_EQ(lines(), (Lines{"CALCulate:FUNCtion?", "CALCulate:STATe OFF", "CALCulate:STATe?"}));
  EXPECT_FALSE(meter_.model().mathEnabled());
}

TEST_F(DmmTest, StatisticsQueryIsAskedEvenWhenTheReadingFailed) {
  openOnDcVolts();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_Min), DMMErr_None);
  meter_.dropAnswers(1);
  double reading = 0;
  // The reading's answer is dropped, yet the minimum query is still asked, and its answer gives
  // the result.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  EXPECT_EQ(lines().back(), "CALCulate:AVERage:MINimum?");
}

TEST_F(DmmTest, StatisticsThatDoNotTakeAre113) {
  openOnDcVolts();
  meter_.replaceAnswers(1, "NULL\r\n");  // the meter kept its null function
  // The meter still answers NULL for the math function, so Min did not take.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_Min), DMMErr_OperationFailed);
  // The requested mode is kept even though the meter refused it.
  EXPECT_EQ(dmm_.state().readingMode, DMMReadMode_Min);
}

TEST_F(DmmTest, InvalidReadingModeIsKeptButReadsAsAll) {
  openOnDcVolts();
  // Mode 7 is refused but stored as asked.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, 7), DMMErr_InvalidReadingMode);
  EXPECT_EQ(dmm_.state().readingMode, 7);
  forget();
  double reading = 0;
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  // An invalid stored mode reads like All: only the trigger line and READ? are sent.
  EXPECT_EQ(lines().size(), 2u);
  // Selecting a function puts the reading mode back to All.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetFunction, DMMFunc_DCV), DMMErr_None);
  EXPECT_EQ(dmm_.state().readingMode, DMMReadMode_All);
}

TEST_F(DmmTest, NullUsesThePresentReading) {
  openOnDcVolts();
  meter_.setReading(0.125);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetNull, true), DMMErr_None);
  // Turning null on checks the math function, takes one reading (0.125), selects NULL and turns
  // math on, with a read-back of each. It then sends that reading as the offset.
  EXPECT_EQ(lines(), (Lines{"CALCulate:FUNCtion?", "TRIGger:SOURce IMMediate", "READ?",
                            "CALCulate:FUNCtion NULL", "CALCulate:FUNCtion?", "CALCulate:STATe ON",
                            "CALCulate:STATe?", "CALCulate:NULL:OFFSet 0.125"}));
  EXPECT_DOUBLE_EQ(meter_.model().nullOffset(), 0.125);
  meter_.setReading(0.5);
  double reading = 0;
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReading, reading), DMMErr_None);
  // With the offset set, 0.5 reads as 0.5 - 0.125 = 0.375.
  EXPECT_DOUBLE_EQ(reading, 0.375);

  forget();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetNull, false), DMMErr_None);
  // Turning null off clears the offset to 0 and turns math off.
  EXPECT_EQ(lines().back(), "CALCulate:NULL:OFFSet 0");
  EXPECT_FALSE(meter_.model().mathEnabled());
}

TEST_F(DmmTest, NullThatDoesNotTakeIs113) {
  openOnDcVolts();
  meter_.setSilent(true);
  dmm_.setCommTimeout(100);
  // A silent meter with a 100 ms timeout gives NoDataReceived.
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetNull, false), DMMErr_NoDataReceived);
  meter_.setSilent(false);
  dmm_.setCommTimeout(3000);
  // Statistics stay on whatever is asked, so the null function is never chosen.
  meter_.replaceAnswers(3, "AVER\r\n");
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetNull, false), DMMErr_OperationFailed);
}

TEST_F(DmmTest, NumbersIgnoreTheUsersLocale) {
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The previous global locale is returned here and restored below, so later tests do not run with
  // a comma decimal point.
  const std::locale saved = std::locale::global(std::locale(std::locale(), new CommaDecimal));
  openOnDcVolts();
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetRange, DMMRangeOpt_Value, 0.5), DMMErr_None);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetIntegrationTime, 1.5), DMMErr_None);
  std::locale::global(saved);
  // Numbers keep a point as the decimal separator under a comma-decimal locale.
  EXPECT_EQ(lines(), (Lines{"VOLTage:DC:RANGe 0.5", "VOLTage:DC:NPLC 1.5"}));
}

TEST_F(DmmTest, MeterErrorsReachTheHost) {
  open();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "BOGUS:COMMand"), DMMErr_None);
  std::string error;
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDMMError, error), DMMErr_None);
  // The meter's error queue text is passed on unchanged.
  EXPECT_EQ(error, "-113,\"Undefined header\"");
  meter_.replaceAnswers(1, "+0,\"No");
  // The replaced answer has no line feed, so the read waits until the 100 ms timeout.
  dmm_.setLineFeedTerminated(true);
  dmm_.setCommTimeout(100);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDMMError, error), DMMErr_NoDataReceived);
  // On timeout, the partial answer still reaches the caller.
  EXPECT_EQ(error, "+0,\"No") << "what came is passed on";
}

}  // namespace
}  // namespace dmm::test
