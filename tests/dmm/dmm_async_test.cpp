// Readings that arrive later, through ReadingObtained, while the host runs its loop.
#include <optional>
#include <string>
#include <vector>

#include "dmm_fixture.h"

namespace dmm::test {
namespace {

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
    const int64_t until = clock_.nowUs() + ms * 1000;
    while (clock_.nowUs() < until) loop_.pumpUntil(until);
  }
  std::vector<double> readings_;
};

TEST_F(AsyncReading, ReadingArrivesThroughTheEvent) {
  for (bool lineFeed : {false, true}) {
    dmm_.setLineFeedTerminated(lineFeed);
    openOnDcVolts();
    readings_.clear();
    ASSERT_EQ(dmm_.TakeReadingDontWait(), DMMErr_None);
    EXPECT_EQ(lines(), (std::vector<std::string>{"TRIGger:SOURce IMMediate", "READ?"}));
    EXPECT_TRUE(dmm_.state().readingPending);
    pumpFor(1000);
    EXPECT_EQ(readings_, std::vector<double>{1.2345});
    EXPECT_FALSE(dmm_.state().readingPending);
    ASSERT_EQ(dmm_.CommClose(), DMMErr_None);
  }
}

TEST_F(AsyncReading, StatisticsModeDeliversTheStatistic) {
  std::vector<double> values = {3.0, 1.0};
  size_t next = 0;
  meter_.setReadingSource([&] { return values[next++ % values.size()]; });
  openOnDcVolts();
  ASSERT_EQ(dmm_.SetReadingMode(DMMReadMode_Max), DMMErr_None);
  ASSERT_EQ(dmm_.TakeReadingDontWait(), DMMErr_None);
  pumpFor(1000);
  ASSERT_EQ(dmm_.TakeReadingDontWait(), DMMErr_None);
  pumpFor(1000);
  EXPECT_EQ(readings_, (std::vector<double>{3.0, 3.0}));
  EXPECT_EQ(lines().back(), "CALCulate:AVERage:MAXimum?");
}

TEST_F(AsyncReading, ReadingThatDoesNotCompleteRaisesNothing) {
  dmm_.setLineFeedTerminated(true);
  dmm_.setCommTimeout(300);
  openOnDcVolts();
  meter_.replaceAnswers(1, "+1.2345");
  ASSERT_EQ(dmm_.TakeReadingDontWait(), DMMErr_None);
  pumpFor(5000);
  EXPECT_TRUE(readings_.empty());
  EXPECT_FALSE(dmm_.state().readingPending);
}

TEST_F(AsyncReading, AnotherCommandAbandonsThePendingReading) {
  openOnDcVolts();
  ASSERT_EQ(dmm_.TakeReadingDontWait(), DMMErr_None);
  std::string data;
  ASSERT_EQ(dmm_.SendDataToDMM("*IDN?"), DMMErr_None);
  EXPECT_FALSE(dmm_.state().readingPending);
  EXPECT_EQ(dmm_.GetDataFromDMM(data), DMMErr_None);
  EXPECT_EQ(data, sim::MeterModel::kIdentity) << "the reading was drained, not read";
  pumpFor(1000);
  EXPECT_TRUE(readings_.empty());
}

TEST_F(AsyncReading, HandlerMayEndTheControl) {
  auto own = std::make_unique<DMMControl>(site_);
  DMMControl* raw = own.get();
  raw->subscribe([&](const automation::EventInfo&, automation::Args&) { own.reset(); });
  ASSERT_EQ(raw->CommOpen(), DMMErr_None);
  ASSERT_EQ(raw->SetFunction(DMMFunc_DCV), DMMErr_None);
  ASSERT_EQ(raw->TakeReadingDontWait(), DMMErr_None);
  pumpFor(1000);
  EXPECT_EQ(own, nullptr);
}

}  // namespace
}  // namespace dmm::test
