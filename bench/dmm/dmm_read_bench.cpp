// Readings per second against the simulated HP34401A served by tavix-sim --meter on a
// pseudo-terminal, on real time with 9600-baud wire timing, DC volts at 0.02 power-line cycles:
//
//   BM_TakeReading   the control's TakeReading (trigger line, 20 ms pause, READ?, answer)
//   BM_ReadQuery     a bare READ? and its answer (SendDataToDMM, GetDataFromDMM)
//
// each with the quiet rule (lineFeed:0, an answer ends at the first 50 ms poll that finds
// nothing new) and the line-feed rule (lineFeed:1). With TAVIX_DMM_BENCH_DEVICE set to a
// meter's device path, that meter is used instead of starting one (run_comparison.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "automation/host_kit.h"
#include "automation/typed_call.h"
#include "dmm/dmm_control.h"
#include "tests/dmm/tavix_sim_meter.h"

namespace {

struct Session {
  Session() {
    std::string device;
    if (const char* given = std::getenv("TAVIX_DMM_BENCH_DEVICE"); given && *given) {
      device = given;
    } else {
      sim = std::make_unique<dmm::test::TavixSimMeter>();
      if (!sim->start(std::string(TAVIX_BIN_DIR) + "/tavix-sim", {"--wire-timing"}, &error)) return;
      device = sim->meterPath();
    }
    host.ports.routeToDevice(1, device);
    dmm::DMMErrs code = automation::callAs<dmm::DMMErrs>(dmm, dmm::kDispCommOpen).value;
    if (!code) code = automation::callAs<dmm::DMMErrs>(dmm, dmm::kDispInitialiseDMM).value;
    if (!code)
      code = automation::callAs<dmm::DMMErrs>(dmm, dmm::kDispSetFunction, dmm::DMMFunc_DCV).value;
    if (!code)
      code = automation::callAs<dmm::DMMErrs>(dmm, dmm::kDispSetIntegrationTime, 0.02).value;
    if (code)
      error = device + ": " + dmm::translateError(code) + " " + dmm.SystemErrorDescription();
  }

  std::string error;
  std::unique_ptr<dmm::test::TavixSimMeter> sim;
  automation::RealHost host;
  dmm::DMMControl dmm{host.site};
};

Session& session() {
  static Session s;
  return s;
}

template <class Exchange>
void measure(benchmark::State& state, Exchange exchange) {
  Session& s = session();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  s.dmm.setLineFeedTerminated(state.range(0) != 0);
  for (auto _ : state) {
    if (dmm::DMMErrs code = exchange(s.dmm)) {
      state.SkipWithError(dmm::translateError(code).c_str());
      break;
    }
  }
  state.counters["readings_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TakeReading(benchmark::State& state) {
  measure(state, [](dmm::DMMControl& d) {
    double reading = 0;
    return automation::callAs<dmm::DMMErrs>(d, dmm::kDispTakeReading, reading).value;
  });
}

void BM_ReadQuery(benchmark::State& state) {
  measure(state, [](dmm::DMMControl& d) {
    std::string answer;
    dmm::DMMErrs code = automation::callAs<dmm::DMMErrs>(d, dmm::kDispSendDataToDMM, "READ?").value;
    return code ? code
                : automation::callAs<dmm::DMMErrs>(d, dmm::kDispGetDataFromDMM, answer).value;
  });
}

BENCHMARK(BM_TakeReading)->ArgName("lineFeed")->Arg(0)->Arg(1)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ReadQuery)->ArgName("lineFeed")->Arg(0)->Arg(1)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
