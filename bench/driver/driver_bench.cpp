// How much the driver adds to the time its pauses and the serial link cannot avoid, on real
// time against tavix-sim --wire-timing on a pseudo-terminal at 115200 baud: unit start-up, an
// output change (DC volts, passive and active resistance, capacitance), a high-voltage ramp
// from 0 to 1000 V, and the processor time that ramp costs this process.
//
// Counters, per iteration: wall_ms, pauses_ms (the "Sleep" lines the driver traced), pauses
// (their number), frames (bus transactions the simulated controller logged), wire_ms (their
// bytes at 10 bits per byte), other_ms (wall - pauses - wire), ratio (wall / (pauses + wire)),
// ratio_replies (wall / (pauses + wire time of the replies alone): the pseudo-terminal carries
// frames out at once and the simulator delays only its replies, so this is the stricter one),
// cpu_pct (this process's processor time over the wall time) and sim_cpu_pct (tavix-sim's).
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include "automation/typed_call.h"
#include "bench/driver/driver_host.h"

namespace {

using bench::DriverHost;
using bench::Span;

constexpr uint8_t kTerminal = 1;
constexpr uint8_t kDcVolts = 1, kDcVoltsRange = 4;
constexpr uint8_t kDcHighVolts = 3, kDcHighVoltsRange = 2;
// The start-up answers this when the voltage source's calibration factors were never set: the
// unit runs all the same.
constexpr uint8_t kFactorsNotInitialised = 68;

// Without the pause trace, the figures that need the pauses are left out.
void report(benchmark::State& state, const Span& total, bool pausesTraced = true) {
  const double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  const double wireSeconds = total.wireSeconds();
  state.counters["wall_ms"] = 1000 * total.wallSeconds / n;
  state.counters["frames"] = static_cast<double>(total.wire.frames) / n;
  state.counters["wire_ms"] = 1000 * wireSeconds / n;
  if (pausesTraced) {
    state.counters["pauses_ms"] = 1000 * total.pauseSeconds / n;
    state.counters["pauses"] = static_cast<double>(total.pauses) / n;
    state.counters["other_ms"] = 1000 * (total.wallSeconds - total.pauseSeconds - wireSeconds) / n;
    state.counters["ratio"] = total.ratio();
    state.counters["ratio_replies"] = total.ratioToReplies();
  }
  state.counters["cpu_pct"] = 100 * total.cpuSeconds / total.wallSeconds;
  state.counters["sim_cpu_pct"] = 100 * total.simCpuSeconds / total.wallSeconds;
}

bool skipped(benchmark::State& state, const std::string& why) {
  if (why.empty()) return false;
  state.SkipWithError(why.c_str());
  return true;
}

std::string failed(const char* what, int code) {
  return code == 0 ? std::string() : std::string(what) + " returned " + std::to_string(code);
}

// Connected and started, with `func` on range `range` of terminal 1 at zero output.
std::string prepareTerminal(driver::KVTavixPlus& d, uint8_t func, uint8_t range) {
  if (int r = automation::callAs<uint8_t>(d, driver::kDispConnect).value; r != 0)
    return failed("Connect", r);
  if (int r = automation::callAs<uint8_t>(d, driver::kDispStartupUnit, true).value;
      r != 0 && r != kFactorsNotInitialised)
    return failed("StartupUnit", r);
  if (int r =
          automation::callAs<uint8_t>(d, driver::kDispTerminalSetFunction, kTerminal, func).value;
      r != 0)
    return failed("TerminalSetFunction", r);
  return failed(
      "TerminalSetRange",
      automation::callAs<uint8_t>(d, driver::kDispTerminalSetRange, kTerminal, range).value);
}

// 1. StartupUnit after Connect; argument 1 silent, 0 with the progress form and its closing
// pause.
void BM_StartupUnit(benchmark::State& state) {
  const bool silent = state.range(0) != 0;
  DriverHost host(bench::kMaskPauses);
  if (skipped(state, host.failure())) return;
  driver::KVTavixPlus& d = host.driver();
  Span total;
  int r = 0;
  for (auto _ : state) {
    if (skipped(state,
                failed("Connect", automation::callAs<uint8_t>(d, driver::kDispConnect).value)))
      break;
    host.begin();
    r = automation::callAs<uint8_t>(d, driver::kDispStartupUnit, silent).value;
    const Span s = host.end();
    state.SetIterationTime(s.wallSeconds);
    total += s;
    automation::callAs<uint8_t>(d, driver::kDispDisconnect);
    if (r != kFactorsNotInitialised && skipped(state, failed("StartupUnit", r))) break;
  }
  report(state, total);
  state.SetLabel("StartupUnit returned " + std::to_string(r));
}
BENCHMARK(BM_StartupUnit)
    ->ArgName("silent")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 2. One output on terminal 1, alternating between two values so that every call changes it:
// DC Volts range 4 (10 V and 9 V), a passive resistance decade (1 kOhm and 100 Ohm), an active
// resistance on range 3 (100 Ohm and 200 Ohm) and a capacitance standard (1 nF and 10 nF).
struct OutputCase {
  uint8_t function;
  uint8_t range;
  double first, second;
};
constexpr OutputCase kOutputCases[] = {
    {kDcVolts, kDcVoltsRange, 10.0, 9.0},
    {13, 1, 1000.0, 100.0},
    {15, 3, 100.0, 200.0},
    {17, 1, 1e-9, 1e-8},
};

void BM_Output(benchmark::State& state) {
  const OutputCase& c = kOutputCases[state.range(0)];
  DriverHost host(bench::kMaskPauses);
  if (skipped(state, host.failure())) return;
  driver::KVTavixPlus& d = host.driver();
  if (skipped(state, prepareTerminal(d, c.function, c.range))) return;
  Span total;
  bool first = false;
  for (auto _ : state) {
    first = !first;
    host.begin();
    const int r = automation::callAs<uint8_t>(d, driver::kDispTerminalSetOutput, kTerminal,
                                              first ? c.first : c.second, true, false)
                      .value;
    const Span s = host.end();
    state.SetIterationTime(s.wallSeconds);
    total += s;
    if (skipped(state, failed("TerminalSetOutput", r))) break;
  }
  report(state, total);
  automation::callAs<uint8_t>(d, driver::kDispTerminalsAllOff, false);
}
BENCHMARK(BM_Output)
    ->ArgName("case")
    ->DenseRange(0, static_cast<int>(std::size(kOutputCases)) - 1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One timed ramp from 0 to 1000 V with the ramp window, then back to 0 untimed.
void runHighVoltageRamps(benchmark::State& state, int debugMask) {
  DriverHost host(debugMask);
  if (skipped(state, host.failure())) return;
  driver::KVTavixPlus& d = host.driver();
  if (skipped(state, prepareTerminal(d, kDcHighVolts, kDcHighVoltsRange))) return;
  Span total;
  for (auto _ : state) {
    host.begin();
    const int r = automation::callAs<uint8_t>(d, driver::kDispTerminalSetOutput, kTerminal, 1000.0,
                                              true, true)
                      .value;
    const Span s = host.end();
    state.SetIterationTime(s.wallSeconds);
    total += s;
    if (skipped(state, failed("TerminalSetOutput 1000 V", r))) break;
    const int back =
        automation::callAs<uint8_t>(d, driver::kDispTerminalSetOutput, kTerminal, 0, true, false)
            .value;
    if (skipped(state, failed("TerminalSetOutput 0 V", back))) break;
  }
  report(state, total, (debugMask & bench::kTracePauses) != 0);
  automation::callAs<uint8_t>(d, driver::kDispTerminalsAllOff, false);
}

// 3. DC High Volts on terminal 1, range 2, 0 to 1000 V: ten steps of 100 V, the five above
// 500 V in two halves.
void BM_HighVoltageRamp(benchmark::State& state) {
  runHighVoltageRamps(state, bench::kMaskPauses);
}
BENCHMARK(BM_HighVoltageRamp)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// 4. The same ramp with nothing traced: cpu_pct is what the driver, the bus control and the
// host loop cost this process while the unit is ramped (tavix-sim runs in its own process;
// its share is sim_cpu_pct).
void BM_HighVoltageRampCpu(benchmark::State& state) {
  runHighVoltageRamps(state, bench::kMaskQuiet);
}
BENCHMARK(BM_HighVoltageRampCpu)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
