// The simulated multimeter's interpreter: answers and error queue for command lines as the
// HP34401A takes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/meter_model.h"

namespace sim {
namespace {

// Runs lines in order and returns the answers of the last one, joined as on the wire.
std::string run(MeterModel& meter, const std::vector<std::string>& lines) {
  // Cleared for each line, so only the last line's answers are returned, joined by ';'. For
  // example, "CURR:RANG?;RANG:AUTO?" gives "+1.000000E+00;0".
  std::string last;
  for (const auto& line : lines) {
    last.clear();
    for (const auto& a : meter.execute(line).answers) last += (last.empty() ? "" : ";") + a;
  }
  return last;
}

// lines run in order on one meter; answer is the expected wire text of the last line only.
struct Case {
  const char* name;
  std::vector<std::string> lines;
  const char* answer;
};

class MeterAnswers : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh meter reading 1.2345, so no configuration or error queue carries over
// between cases.
TEST_P(MeterAnswers, AnswersLikeTheMeter) {
  MeterModel meter;
  meter.setReading(1.2345);
  EXPECT_EQ(run(meter, GetParam().lines), GetParam().answer);
}

// Worked checks: a 0.5 A range request rounds up to 1 A; the null offset of 1 turns 1.2345 into
// 0.2345; 1.2345 V on the 0.1 V range reads the overload 9.9E+37; display text keeps only its
// first 12 characters. The name generator turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Lines, MeterAnswers,
    ::testing::Values(
        Case{"Identity", {"*IDN?"}, "HEWLETT-PACKARD,34401A,0,11-5-2"},
        Case{"ResetConfiguration", {"*RST", "CONFigure?"}, "\"VOLT +1.000000E+01,+3.000000E-06\""},
        Case{"FourWireOhms",
             {"CONFigure:FRESistance", "CONF?"},
             "\"FRES +1.000000E+03,+3.000000E-04\""},
        Case{"ConfigureWithRangeAndResolution",
             {"conf:volt:ac 100,MAX", "conf?"},
             "\"VOLT:AC +1.000000E+02,+1.000000E-02\""},
        Case{"Continuity", {"CONF:CONT", "CONF?"}, "\"CONT\""},
        Case{"FastIntegration",
             {"VOLTage:DC:NPLC 0.02", "CONF?"},
             "\"VOLT +1.000000E+01,+1.000000E-03\""},
        Case{"RangeRoundsUp",
             {"CONF:CURR", "CURR:DC:RANG 0.5", "CURR:RANG?;RANG:AUTO?"},
             "+1.000000E+00;0"},
        Case{"Reading", {"TRIGger:SOURce IMMediate", "READ?"}, "+1.23450000E+00"},
        Case{"Overload", {"VOLT:DC:RANGe 0.1", "READ?"}, "+9.90000000E+37"},
        Case{"NullOffset", {"CALC:FUNC NULL;STAT ON;NULL:OFFS 1", "READ?"}, "+2.34500000E-01"},
        Case{"RelativePathAndLongForms",
             {":calculate:function average;:CALCulate:STATe ON", "CALC:FUNC?;STAT?"},
             "AVER;1"},
        Case{"NoError", {"SYSTem:ERRor?"}, "+0,\"No error\""},
        Case{"UndefinedHeader", {"FOO:BAR 1", "SYST:ERR?"}, "-113,\"Undefined header\""},
        Case{"NoIntegrationTimeForContinuity",
             {"CONT:NPLC 10", "SYST:ERR?"},
             "-113,\"Undefined header\""},
        Case{"MissingParameter", {"CALC:STAT", "SYST:ERR?"}, "-109,\"Missing parameter\""},
        Case{"QueueEmptiesInOrder",
             {"FOO", "CALC:STAT", "SYST:ERR?", "SYST:ERR?;ERR?"},
             "-109,\"Missing parameter\";+0,\"No error\""},
        Case{"ClearedErrors", {"FOO", "*CLS", "SYST:ERR?"}, "+0,\"No error\""},
        Case{"BusTriggerDeadlock",
             {"TRIG:SOUR BUS", "READ?", "SYST:ERR?"},
             "-214,\"Trigger deadlock\""},
        Case{"CalibrationSecuredByDefault", {"CAL:SEC:STAT?"}, "1"},
        Case{"MessageRefusedWhileSecured", {"CAL:STR \"X\"", "SYST:ERR?"}, "+702,\"Cal secured\""},
        Case{"WrongSecurityCode",
             {"CALibration:SECure:STATe OFF,NOTIT", "SYST:ERR?"},
             "+703,\"Invalid secure code\""},
        Case{"MessageIsAQuotedString",
             {"CALibration:SECure:STATe OFF,hp034401", "CAL:STR \"Cal \"\"A\"\" 2024\"",
              "CALibration:STRing?"},
             "\"Cal \"\"A\"\" 2024\""},
        Case{"CalibrationValue", {"CAL:VAL 10", "CAL:VAL?"}, "+1.00000000E+01"},
        Case{"CalibrationWhileSecured", {"CAL?"}, "+1"},
        Case{"Display", {"DISPlay:TEXT \"HELLO THERE WORLD\"", "DISP:TEXT?"}, "\"HELLO THERE \""},
        Case{"Beeper", {"SYSTem:BEEPer:STATe OFF", "SYST:BEEP:STAT?"}, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reading source cycles 2, -1, 3, so after three readings with averaging on, the minimum is
// -1, the maximum 3 and the count 3.
TEST(MeterModel, StatisticsFollowReadings) {
  MeterModel meter;
  std::vector<double> values = {2.0, -1.0, 3.0};
  size_t next = 0;
  meter.setReadingSource([&] { return values[next++ % values.size()]; });
  run(meter, {"CALCulate:FUNCtion AVERage", "CALCulate:STATe ON", "READ?", "READ?", "READ?"});
  EXPECT_EQ(run(meter, {"CALCulate:AVERage:MINimum?"}), "-1.00000000E+00");
  EXPECT_EQ(run(meter, {"CALCulate:AVERage:MAXimum?"}), "+3.00000000E+00");
  EXPECT_EQ(run(meter, {"CALC:AVER:COUN?"}), "+3");
}

// With 25 failing lines against a shorter queue, the first -113 stays at the front, and the last
// slot holds -350 instead of a newer -113.
TEST(MeterModel, ErrorQueueOverflowKeepsTheOldestAndSaysSo) {
  MeterModel meter;
  for (int i = 0; i < 25; ++i) meter.execute("NOPE");
  ASSERT_EQ(meter.errors().size(), MeterModel::kErrorQueueSize);
  EXPECT_EQ(meter.errors().front().code, -113);
  EXPECT_EQ(meter.errors().back().code, -350);
}

// The expectations agree on a fixed 3000 us on top of integration: 10 cycles of 20 ms make 200
// 000, 0.02 cycles make 400, and two integrations for four-wire ohms make 400 000.
TEST(MeterModel, ReadingTimeFollowsIntegrationTime) {
  MeterModel meter;
  EXPECT_EQ(meter.readingTimeUs(), 203'000);  // 10 cycles of 20 ms
  meter.execute("VOLT:DC:NPLC 0.02");
  EXPECT_EQ(meter.readingTimeUs(), 3'400);
  meter.execute("CONF:FRES");  // two integrations per reading
  EXPECT_EQ(meter.readingTimeUs(), 403'000);
}

}  // namespace
}  // namespace sim
