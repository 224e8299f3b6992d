// The C++ side of the Python binding's cost per call: BusWriteByte on a bus control made by the
// ProgID factory, called late-bound by DISPID with its arguments packed for every call, over the
// in-process loopback to the simulated unit on real time: what tavix.Control("bexa",
// simulate=True) does below Python. bench/python/bus_write_overhead.py runs the same loop from
// Python beside this one and reports both.
#include <benchmark/benchmark.h>

#include "automation/factory.h"
#include "automation/host_kit.h"
#include "sim/simulated_unit.h"

namespace {

struct Host : automation::RealHost {
  sim::SimulatedUnit unit{clock};
  Host() {
    unit.setRecordLimit(0);
    ports.routeAllToLoopback(&unit);
  }
};

void BM_BusWriteByte_LateBound(benchmark::State& state) {
  Host h;
  automation::Error err;
  automation::ControlPtr bexa =
      automation::Factory::create("Bexa.BexaControl", h.site, nullptr, &err);
  if (!bexa) {
    state.SkipWithError("cannot create the bus control");
    return;
  }
  const automation::MemberInfo* open = bexa->typeInfo().member("CommsOpen");
  const automation::MemberInfo* write = bexa->typeInfo().member("BusWriteByte");
  const automation::MemberInfo* close = bexa->typeInfo().member("CommsClose");
  const automation::MemberInfo* level = bexa->typeInfo().member("SetDebugLevel");
  automation::Args none;
  automation::Variant result;
  automation::Args trace{automation::Variant(static_cast<int32_t>(state.range(0)))};
  bexa->call(level->id, trace, &result);
  if (bexa->call(open->id, none, &result) || result.asByte() != 0) {
    state.SkipWithError("cannot open the link");
    return;
  }
  for (auto _ : state) {
    automation::Args args{automation::Variant(int32_t{16}), automation::Variant(int32_t{85})};
    if (bexa->call(write->id, args, &result) || result.asByte() != 0)
      state.SkipWithError("transaction failed");
  }
  state.SetItemsProcessed(state.iterations());
  bexa->call(close->id, none, &result);
}
// Trace level 0: no OnDebug events; 4: three per call (the call and its raw bytes).
BENCHMARK(BM_BusWriteByte_LateBound)
    ->Arg(0)
    ->Arg(4)
    ->ArgName("trace")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
