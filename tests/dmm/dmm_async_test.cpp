// Readings that arrive later, through ReadingObtained, while the host runs its loop.
#include <optional>
#include <string>
#include <vector>

#include "dmm_fixture.h"
#include "tests/support/member_calls.h"

namespace dmm::test {

using ::tavix::test::call;
namespace {

// Every event from the control must be ReadingObtained; its first argument is kept as a double in
// readings_.
class AsyncReading : public DmmTest {
 protected:
  AsyncReading() {
    dmm_.subscribe([this](const automation::EventInfo& event, automation::Args& args) {
      EXPECT_EQ(event.name, "ReadingObtained");
      readings_.push_back(args.at(0).asR8());
    });
  }
  // Runs the host's loop for a while.
  void pumpFor(int64_t ms) {
    // pumpUntil repeats until the clock reaches the end, so the whole span passes even if one call
    // returns early.
    const int64_t until = clock_.nowUs() + ms * 1000;
    while (clock_.nowUs() < until) loop_.pumpUntil(until);
  }
  std::vector<double> readings_;
};

TEST_F(AsyncReading, ReadingArrivesThroughTheEvent) {
  // Runs once per reply terminator; closing at the end lets the next round open afresh. The
  // reading arrives only while the loop is pumped, which also clears readingPending.
  for (bool lineFeed : {false, true}) {
    dmm_.setLineFeedTerminated(lineFeed);
    openOnDcVolts();
    readings_.clear();
    ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait), DMMErr_None);
    EXPECT_EQ(lines(), (std::vector<std::string>{"TRIGger:SOURce IMMediate", "READ?"}));
    EXPECT_TRUE(dmm_.state().readingPending);
    pumpFor(1000);
    EXPECT_EQ(readings_, std::vector<double>{1.2345});
    EXPECT_FALSE(dmm_.state().readingPending);
    ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommClose), DMMErr_None);
  }
}

TEST_F(AsyncReading, StatisticsModeDeliversTheStatistic) {
  // The meter alternates 3.0 and 1.0; in Max mode both takes deliver 3.0, queried as the maximum
  // statistic.
  std::vector<double> values = {3.0, 1.0};
  size_t next = 0;
  meter_.setReadingSource([&] { return values[next++ % values.size()]; });
  openOnDcVolts();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSetReadingMode, DMMReadMode_Max), DMMErr_None);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait), DMMErr_None);
  pumpFor(1000);
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait), DMMErr_None);
  pumpFor(1000);
  EXPECT_EQ(readings_, (std::vector<double>{3.0, 3.0}));
  EXPECT_EQ(lines().back(), "CALCulate:AVERage:MAXimum?");
}

TEST_F(AsyncReading, ReadingThatDoesNotCompleteRaisesNothing) {
  // With line feed termination and a 300 ms timeout, the replaced answer never completes a
  // reading: five seconds later no event has fired, yet readingPending is cleared.
  dmm_.setLineFeedTerminated(true);
  dmm_.setCommTimeout(300);
  openOnDcVolts();
  meter_.replaceAnswers(1, "+1.2345");
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait), DMMErr_None);
  pumpFor(5000);
  EXPECT_TRUE(readings_.empty());
  EXPECT_FALSE(dmm_.state().readingPending);
}

TEST_F(AsyncReading, AnotherCommandAbandonsThePendingReading) {
  openOnDcVolts();
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispTakeReadingDontWait), DMMErr_None);
  std::string data;
  // Another command clears readingPending; the next read returns the identity string, so the READ?
  // reply was discarded rather than taken as this answer.
  ASSERT_EQ(call<dmm::DMMErrs>(dmm_, kDispSendDataToDMM, "*IDN?"), DMMErr_None);
  EXPECT_FALSE(dmm_.state().readingPending);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispGetDataFromDMM, data), DMMErr_None);
  EXPECT_EQ(data, sim::MeterModel::kIdentity) << "the reading was drained, not read";
  pumpFor(1000);
  EXPECT_TRUE(readings_.empty());
}

TEST_F(AsyncReading, HandlerMayEndTheControl) {
  // The handler destroys the control that raised the event; the test needs only that pumping
  // returns and own ends null.
  auto own = std::make_unique<DMMControl>(site_);
  DMMControl* raw = own.get();
  raw->subscribe([&](const automation::EventInfo&, automation::Args&) { own.reset(); });
  // Calls go through raw, since the handler may reset own.
  ASSERT_EQ(call<dmm::DMMErrs>(*raw, kDispCommOpen), DMMErr_None);
  ASSERT_EQ(call<dmm::DMMErrs>(*raw, kDispSetFunction, DMMFunc_DCV), DMMErr_None);
  ASSERT_EQ(call<dmm::DMMErrs>(*raw, kDispTakeReadingDontWait), DMMErr_None);
  pumpFor(1000);
  EXPECT_EQ(own, nullptr);
}

}  // namespace
}  // namespace dmm::test
