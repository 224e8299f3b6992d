#include "tools/verify/runner.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "tools/verify/calibrator.h"
#include "tools/verify/meter.h"

namespace verify {
namespace {

// Driver codes after which no further output can work: no link, unit not running, and the
// operator's Stop Output.
constexpr uint8_t kDriverNoLink = 15;
constexpr uint8_t kDriverNotRunning = 19;
constexpr uint8_t kDriverUserAborted = 61;
// Meter codes after which no further reading can work: port closed, no answer.
constexpr uint8_t kMeterNotOpen = 103;
constexpr uint8_t kMeterNoAnswer = 105;

std::string utcNow() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::ostringstream s;
  s << std::put_time(&tm, "%Y-%m-%dT%H:%M:%SZ");
  return s.str();
}

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The serial number field of an *IDN? answer (maker, model, serial, firmware).
std::string serialOf(const std::string& identity) {
  std::vector<std::string> fields;
  std::stringstream s(identity);
  std::string field;
  while (std::getline(s, field, ',')) fields.push_back(field);
  return fields.size() >= 3 ? fields[2] : "";
}

std::string duration(double seconds) {
  const long s = std::lround(std::max(0.0, seconds));
  std::ostringstream out;
  out << s / 60 << ':' << std::setw(2) << std::setfill('0') << s % 60;
  return out.str();
}

double expectedSeconds(const PlannedPoint& p) {
  if (!p.skip.empty()) return 0;
  return p.point->settleS +
         p.point->readings * meterReadingUs(p.point->function, p.point->nplc) / 1e6;
}

// One phase's points against the instruments and the store.
class Session {
 public:
  Session(const Procedure& procedure, const RunSettings& settings, Bench& bench,
          ResultsStore& store, RunOutcome& outcome)
      : procedure_(procedure),
        settings_(settings),
        bench_(bench),
        store_(store),
        outcome_(outcome),
        clock_(bench.loop.clock()),
        calibrator_(bench.driver, clock_),
        meter_(bench.dmm, clock_) {}

  RunOutcome run();

 private:
  bool stopped() const { return bench_.stopRequested && bench_.stopRequested(); }
  bool fail(std::string why) {
    outcome_.end = RunEnd::Failed;
    outcome_.error = std::move(why);
    return false;
  }
  bool startInstruments(std::string* identity);
  bool runPhase(const char* phase, const std::vector<PlannedPoint>& plan);
  // `left` estimates the time the phase still takes once this point is done.
  bool measure(const char* phase, const PlannedPoint& p, int n, int total,
               const std::function<double()>& left);
  bool adjustMeter();
  // Waits on the host's loop until `deadlineUs` or a stop.
  void waitUntil(int64_t deadlineUs);
  void finish();

  const Procedure& procedure_;
  const RunSettings& settings_;
  Bench& bench_;
  ResultsStore& store_;
  RunOutcome& outcome_;
  platform::Clock& clock_;
  Calibrator calibrator_;
  Meter meter_;
  int64_t settleUs_ = 0;
  std::set<std::pair<std::string, int>> stored_;
  std::vector<PointRecord> asFound_;
};

void Session::waitUntil(int64_t deadlineUs) {
  while (clock_.nowUs() < deadlineUs && !stopped()) bench_.loop.pumpUntil(deadlineUs);
}

bool Session::startInstruments(std::string* identity) {
  if (uint8_t r = meter_.open(bench_.meterPort))
    return fail("the meter does not open: " + meter_.describe(r));
  if (uint8_t r = meter_.identify(identity))
    return fail("the meter does not identify itself: " + meter_.describe(r));
  if (upper(*identity).rfind(upper(procedure_.meterIdentity), 0) != 0)
    return fail("the meter is \"" + *identity + "\", the procedure is for \"" +
                procedure_.meterIdentity + "\"");
  if (uint8_t r = calibrator_.start())
    return fail("the calibrator does not start: " + calibrator_.describe(r));
  return true;
}

bool Session::measure(const char* phase, const PlannedPoint& planned, int n, int total,
                      const std::function<double()>& left) {
  const Point& p = *planned.point;
  PointRecord rec;
  rec.phase = phase;
  rec.index = planned.index;
  rec.name = p.name;
  rec.function = std::string(functionName(p.function));
  rec.range = p.range;
  rec.nominal = p.nominal;
  rec.frequency = p.frequency;
  rec.limit = p.limit.band(p.nominal, p.range);
  bool goOn = true;
  if (!planned.skip.empty()) {
    rec.status = PointStatus::Skipped;
    rec.reason = planned.skip;
  } else {
    if (planned.source.highVoltage)
      bench_.out << "  high voltage: " << planned.source.value
                 << " V, ramped behind the ramp window" << std::endl;
    const uint8_t r = calibrator_.apply(planned.source);
    if (r != 0) {
      rec.status = PointStatus::OutputFailed;
      rec.reason = calibrator_.describe(r);
      calibrator_.allOff();
      goOn = r != kDriverNoLink && r != kDriverNotRunning && r != kDriverUserAborted;
      if (!goOn && r != kDriverUserAborted) fail("the calibrator's output failed: " + rec.reason);
    } else {
      // The meter is set up while the output settles.
      const int64_t settled = clock_.nowUs() + std::llround(p.settleS * 1e6);
      settleUs_ += std::llround(p.settleS * 1e6);
      uint8_t m = meter_.configure(p.function, p.range, p.nplc);
      waitUntil(settled);
      if (stopped()) return false;
      if (m == 0) m = meter_.read(p.readings, &rec.readings);
      if (m != 0) {
        rec.status = PointStatus::MeterFailed;
        rec.reason = meter_.describe(m);
        rec.readings.clear();
        calibrator_.allOff();
        if (m == kMeterNotOpen || m == kMeterNoAnswer) {
          goOn = false;
          fail("the meter stopped answering: " + rec.reason);
        }
      } else {
        double sum = 0;
        for (double v : rec.readings) sum += v;
        rec.mean = sum / rec.readings.size();
        double squares = 0;
        for (double v : rec.readings) squares += (v - rec.mean) * (v - rec.mean);
        rec.stddev = rec.readings.size() > 1 ? std::sqrt(squares / (rec.readings.size() - 1)) : 0.0;
        rec.error = rec.mean - p.nominal;
        rec.share = std::fabs(rec.error) / rec.limit;
        rec.status = std::fabs(rec.error) <= rec.limit ? PointStatus::Pass : PointStatus::Fail;
      }
    }
  }
  std::string why;
  if (!store_.recordPoint(outcome_.runId, rec, &why)) {
    calibrator_.allOff();
    return fail("the result of " + p.name + " cannot be stored: " + why);
  }
  stored_.insert({phase, planned.index});
  if (std::string(phase) == kAsFound) asFound_.push_back(rec);
  switch (rec.status) {
    case PointStatus::Pass:
      ++outcome_.passed;
      break;
    case PointStatus::Fail:
      ++outcome_.failed;
      break;
    case PointStatus::Skipped:
      ++outcome_.skipped;
      break;
    default:
      ++outcome_.unmeasured;
      break;
  }
  bench_.out << "[" << n << "/" << total << "] " << phase << ": " << p.name << ": "
             << statusName(rec.status);
  if (rec.status == PointStatus::Pass || rec.status == PointStatus::Fail)
    bench_.out << " (error " << number(rec.error) << " " << functionUnit(p.function) << ", limit ±"
               << number(rec.limit) << ", " << std::fixed << std::setprecision(0) << rec.share * 100
               << std::defaultfloat << std::setprecision(6) << " % of it)";
  else
    bench_.out << " (" << rec.reason << ")";
  // Shown as it happens, also when the output goes to a file or a pipe.
  bench_.out << ", about " << duration(left()) << " left" << std::endl;
  return goOn;
}

bool Session::runPhase(const char* phase, const std::vector<PlannedPoint>& plan) {
  outcome_.passed = outcome_.failed = outcome_.skipped = outcome_.unmeasured = 0;
  double left = 0;
  for (const PlannedPoint& p : plan) left += expectedSeconds(p);
  // The settle and reading times of what is left, at the pace the points so far have kept
  // (which adds the calibrator's own time).
  const int64_t begun = clock_.nowUs();
  double expectedDone = 0;
  const auto estimate = [&] {
    const double spent = (clock_.nowUs() - begun) / 1e6;
    return expectedDone > 0 ? left * spent / expectedDone : left;
  };
  const int total = static_cast<int>(plan.size());
  int n = 0;
  for (const PlannedPoint& p : plan) {
    ++n;
    left -= expectedSeconds(p);
    if (stored_.count({phase, p.index})) continue;
    expectedDone += expectedSeconds(p);
    if (stopped()) return false;
    if (!measure(phase, p, n, total, estimate)) return false;
  }
  return true;
}

bool Session::adjustMeter() {
  bench_.out << "adjusting the meter (" << procedure_.adjustment.size() << " steps)\n";
  if (uint8_t r = meter_.allowCalibration(true, settings_.securityCode))
    return fail("the meter refuses calibration: " + meter_.describe(r) +
                " (is the security code right?)");
  // Each step is stored as it ends, so the report says what was adjusted also after a failure.
  int index = 0;
  const auto record = [&](const AdjustStep& step, const std::string& outcome) {
    bench_.out << "  " << step.name << ": " << outcome << "\n";
    AdjustmentRecord a{index,      step.name, std::string(functionName(step.function)),
                       step.value, outcome,   utcNow()};
    std::string why;
    return store_.recordAdjustment(outcome_.runId, a, &why) ||
           fail("the adjustment cannot be stored: " + why);
  };
  bool ok = true;
  for (const AdjustStep& step : procedure_.adjustment) {
    ++index;
    if (stopped()) {
      ok = false;
      break;
    }
    SourceSetting source;
    std::string why;
    if (!planSource(step.function, step.value, step.frequency, 1, &source, &why) ||
        (source.highVoltage && !settings_.allowHighVoltage)) {
      ok = record(step,
                  "skipped: " +
                      (why.empty() ? std::string("above 30 V, needs --allow-high-voltage") : why));
      if (!ok) break;
      continue;
    }
    if (uint8_t r = calibrator_.apply(source)) {
      calibrator_.allOff();
      const std::string what = calibrator_.describe(r);
      record(step, "failed: the calibrator's output failed: " + what);
      ok = fail("the calibrator's output failed in " + step.name + ": " + what);
      break;
    }
    const int64_t settled = clock_.nowUs() + std::llround(step.settleS * 1e6);
    uint8_t m = meter_.configure(step.function, step.range, 10);
    waitUntil(settled);
    if (stopped()) {
      ok = false;
      break;
    }
    bool taken = false;
    if (m == 0) m = meter_.calibrate(step.value, &taken);
    if (m != 0) {
      calibrator_.allOff();
      const std::string what = meter_.describe(m);
      record(step, "failed: the meter's adjustment failed: " + what);
      ok = fail("the meter's adjustment failed in " + step.name + ": " + what);
      break;
    }
    ok = record(step, taken ? "adjusted" : "refused by the meter");
    if (!ok) break;
  }
  meter_.allowCalibration(false, settings_.securityCode);
  calibrator_.allOff();
  return ok;
}

void Session::finish() {
  calibrator_.allOff();
  calibrator_.disconnect();
  meter_.close();
}

RunOutcome Session::run() {
  const int64_t begun = clock_.nowUs();
  std::string why;
  std::string identity;
  const bool started = startInstruments(&identity);
  if (started) {
    if (settings_.resume) {
      auto run = store_.run(*settings_.resume);
      if (!run) {
        fail("there is no run " + std::to_string(*settings_.resume));
      } else if (run->procedure != settings_.procedurePath) {
        fail("run " + std::to_string(run->id) + " is of " + run->procedure + ", not " +
             settings_.procedurePath);
      } else if (!run->meterSerial.empty() && run->meterSerial != serialOf(identity)) {
        fail("run " + std::to_string(run->id) + " is of the meter with serial number " +
             run->meterSerial + ", this one has " + serialOf(identity));
      } else {
        outcome_.runId = run->id;
        for (const PointRecord& p : store_.points(run->id)) {
          stored_.insert({p.phase, p.index});
          if (p.phase == kAsFound) asFound_.push_back(p);
        }
        store_.endRun(run->id, "running", "", &why);
      }
    } else {
      RunRecord run;
      run.procedure = settings_.procedurePath;
      run.title = procedure_.title;
      run.meterIdentity = identity;
      run.meterSerial = serialOf(identity);
      run.operatorName = settings_.operatorName;
      run.temperature = settings_.temperature;
      run.humidity = settings_.humidity;
      run.started = utcNow();
      run.state = "running";
      if (store_.beginRun(run, &why))
        outcome_.runId = run.id;
      else
        fail("the run cannot be stored: " + why);
    }
  }
  if (outcome_.runId == 0) {
    finish();
    return outcome_;
  }
  bench_.out << "run " << outcome_.runId << ": " << procedure_.title << " on " << identity << "\n";
  const std::vector<PlannedPoint> plan = planPoints(procedure_, settings_.allowHighVoltage);
  bool ok = true;
  bool asLeftBegun = false;
  for (const auto& key : stored_)
    if (key.first == kAsLeft) asLeftBegun = true;
  if (!asLeftBegun) ok = runPhase(kAsFound, plan);
  if (ok && settings_.adjust) {
    const bool anyFailed = std::any_of(asFound_.begin(), asFound_.end(), [](const PointRecord& p) {
      return p.status == PointStatus::Fail;
    });
    if (anyFailed || asLeftBegun) {
      if (!asLeftBegun) ok = adjustMeter();
      if (ok) ok = runPhase(kAsLeft, plan);
      outcome_.adjusted = ok;
    }
  }
  finish();
  outcome_.elapsedS = (clock_.nowUs() - begun) / 1e6;
  outcome_.floorS = (calibrator_.busyUs() + settleUs_ + meter_.readingUs()) / 1e6 +
                    meter_.characters() / bench_.meterCharactersPerSecond;
  if (ok)
    outcome_.end = RunEnd::Complete;
  else if (outcome_.error.empty())
    outcome_.end = RunEnd::Interrupted;
  const char* state = outcome_.end == RunEnd::Complete      ? "complete"
                      : outcome_.end == RunEnd::Interrupted ? "interrupted"
                                                            : "failed";
  if (!store_.endRun(outcome_.runId, state, utcNow(), &why) && outcome_.error.empty()) {
    outcome_.end = RunEnd::Failed;
    outcome_.error = "the run's end cannot be stored: " + why;
  }
  return outcome_;
}

// Which calibrator setting a point wants, for ordering.
auto orderKey(const PlannedPoint& p) {
  return std::make_tuple(p.skip.empty() ? 0 : 1, p.source.function, p.source.range, p.point->range,
                         std::fabs(p.source.value), p.source.frequency);
}

}  // namespace

std::vector<PlannedPoint> planPoints(const Procedure& procedure, bool allowHighVoltage) {
  std::vector<PlannedPoint> plan;
  for (size_t i = 0; i < procedure.points.size(); ++i) {
    PlannedPoint p;
    p.index = static_cast<int>(i);
    p.point = &procedure.points[i];
    if (planSource(*p.point, &p.source, &p.skip) && p.source.highVoltage && !allowHighVoltage)
      p.skip = "above 30 V: needs --allow-high-voltage";
    plan.push_back(std::move(p));
  }
  if (!procedure.freeOrder) return plan;
  // Each run of points of one meter function is ordered within itself.
  auto begin = plan.begin();
  while (begin != plan.end()) {
    auto end = std::find_if(begin, plan.end(), [&](const PlannedPoint& p) {
      return p.point->function != begin->point->function;
    });
    std::stable_sort(begin, end, [](const PlannedPoint& a, const PlannedPoint& b) {
      return orderKey(a) < orderKey(b);
    });
    begin = end;
  }
  return plan;
}

void printPlan(const Procedure& procedure, const RunSettings& s, std::ostream& out) {
  out << procedure.title << " (" << s.procedurePath << "), meter " << procedure.meterIdentity
      << "\n";
  if (!procedure.wiring.empty()) out << "wiring: " << procedure.wiring << "\n";
  const std::vector<PlannedPoint> plan = planPoints(procedure, s.allowHighVoltage);
  int n = 0;
  double seconds = 0;
  for (const PlannedPoint& p : plan) {
    const Point& pt = *p.point;
    out << "[" << ++n << "/" << plan.size() << "] " << pt.name << ": ";
    if (!p.skip.empty()) {
      out << "skipped (" << p.skip << ")\n";
      continue;
    }
    seconds += expectedSeconds(p);
    out << "calibrator function " << int(p.source.function) << " terminal "
        << int(p.source.terminal) << " range " << int(p.source.range) << " output "
        << p.source.value;
    if (p.source.ac()) out << " at " << p.source.frequency << " Hz";
    if (p.source.highVoltage) out << " (high voltage, ramped)";
    out << "; meter " << functionName(pt.function) << " range " << pt.range << ", " << pt.readings
        << " readings at " << pt.nplc << " NPLC after " << pt.settleS << " s; limit ±"
        << pt.limit.band(pt.nominal, pt.range) << " " << functionUnit(pt.function) << "\n";
  }
  if (s.adjust) {
    out << "adjustment when points fail (" << procedure.adjustment.size() << " steps):\n";
    for (const AdjustStep& step : procedure.adjustment)
      out << "  " << step.name << ": meter " << functionName(step.function) << " range "
          << step.range << ", calibration value " << step.value << "\n";
  }
  out << "at least " << duration(seconds) << " of settling and reading; nothing was set or "
      << "stored\n";
}

RunOutcome runProcedure(const Procedure& p, const RunSettings& s, Bench& bench,
                        ResultsStore& store) {
  RunOutcome outcome;
  Session session(p, s, bench, store, outcome);
  return session.run();
}

}  // namespace verify
