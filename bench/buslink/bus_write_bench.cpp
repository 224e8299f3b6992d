// BusWriteByte round trips per second: over the in-process loopback, over a real pseudo-terminal
// against tavix-sim, and a bare write-4-read-2 loop over a pseudo-terminal for reference; and
// the processor time a transaction costs while it waits on a silent link.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "automation/control.h"
#include "automation/host_kit.h"
#include "automation/typed_call.h"
#include "bench/support/pty_peers.h"
#include "buslink/bexa_control.h"
#include "buslink/serial_link.h"
#include "sim/bus_controller.h"

namespace {

// Adds a simulated bus controller, driven by the host kit's own clock, so that the loopback route
// has a peer to answer.
struct Host : automation::RealHost {
  sim::BusController controller{clock};

  // Returns null when CommsOpen answers a nonzero status. The trace level is set before the port
  // is opened, so the whole session is traced at that level.
  std::unique_ptr<bexa::BexaControl> open(int traceLevel) {
    auto c = std::make_unique<bexa::BexaControl>(site);
    c->initialize();
    c->initProperties();
    automation::callAs<uint8_t>(*c, bexa::kDispSetDebugLevel, static_cast<uint8_t>(traceLevel));
    if (automation::callAs<uint8_t>(*c, bexa::kDispCommsOpen).value != 0) return nullptr;
    return c;
  }
};

// `state.range(0)` is the trace level, run once at 0 and once at 4.
void BM_BusWriteByte_Loopback(benchmark::State& state) {
  Host h;
  h.ports.routeAllToLoopback(&h.controller);
  auto bexa = h.open(static_cast<int>(state.range(0)));
  // A nonzero status marks the run as failed; the loop continues so that the iteration count stays
  // intact.
  for (auto _ : state)
    if (automation::callAs<uint8_t>(*bexa, bexa::kDispBusWriteByte, 16, 85).value != 0)
      state.SkipWithError("transaction failed");
  state.SetItemsProcessed(state.iterations());
  automation::callAs<uint8_t>(*bexa, bexa::kDispCommsClose);
  bexa->terminate();
}
BENCHMARK(BM_BusWriteByte_Loopback)->Arg(0)->Arg(4)->ArgName("trace")->UseRealTime();

void BM_BusWriteByte_Pty(benchmark::State& state) {
  // `TAVIX_BIN_DIR` must be defined by the build to find the simulator executable.
  bench::Peer sim = bench::startSimulator(std::string(TAVIX_BIN_DIR) + "/tavix-sim");
  Host h;
  h.ports.routeToDevice(1, sim.device);
  auto bexa = h.open(static_cast<int>(state.range(0)));
  // When the port cannot be opened, the loop still runs but skips every call, because it tests
  // `bexa` first.
  if (!bexa) state.SkipWithError("cannot open the simulator's port");
  for (auto _ : state)
    if (bexa && automation::callAs<uint8_t>(*bexa, bexa::kDispBusWriteByte, 16, 85).value != 0)
      state.SkipWithError("transaction failed");
  state.SetItemsProcessed(state.iterations());
  if (bexa) {
    automation::callAs<uint8_t>(*bexa, bexa::kDispCommsClose);
    bexa->terminate();
  }
  bench::stop(sim);
}
BENCHMARK(BM_BusWriteByte_Pty)->Arg(0)->Arg(4)->ArgName("trace")->UseRealTime();

// The least any host can do over a pseudo-terminal: write the frame, block until 2 bytes came.
void BM_BareReference_Pty(benchmark::State& state) {
  bench::Peer peer = bench::startBareResponder();
  int fd = bench::openRaw(peer.device);
  const char frame[4] = {0x30, 0x10, 0x55, static_cast<char>(0xC7)};
  for (auto _ : state) {
    if (write(fd, frame, 4) != 4) state.SkipWithError("write");
    char reply[2];
    size_t got = 0;
    // Each poll waits at most 1000 ms; a read that returns zero or an error ends the wait without
    // marking the run failed.
    while (got < 2) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 1000);
      ssize_t r = read(fd, reply + got, 2 - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
  }
  state.SetItemsProcessed(state.iterations());
  close(fd);
  bench::stop(peer);
}
BENCHMARK(BM_BareReference_Pty)->UseRealTime();

// Returns user plus system time of the whole process in seconds, so any thread counts, not just
// the benchmark's.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One transaction on a link that never answers: five 100 ms waits and four 200 ms pauses.
void BM_SilentLinkTransaction(benchmark::State& state) {
  Host h;
  h.ports.routeAllToLoopback(&h.controller);
  h.controller.cutLink(true);
  auto bexa = h.open(0);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double c0 = cpuSeconds();
    int64_t w0 = h.clock.nowUs();
    if (automation::callAs<uint8_t>(*bexa, bexa::kDispBusWriteByte, 16, 85).value != 21)
      state.SkipWithError("expected a timeout");
    cpu += cpuSeconds() - c0;
    wall += (h.clock.nowUs() - w0) / 1e6;
  }
  state.counters["wall_s"] = wall / state.iterations();
  // This is processor time over wall time across all iterations. At the expected 1.3 s per
  // transaction, 0.013 s of processor time would show as 1%.
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  automation::callAs<uint8_t>(*bexa, bexa::kDispCommsClose);
  bexa->terminate();
}
// The run is fixed at two iterations because each waits on the timeouts for well over a second.
BENCHMARK(BM_SilentLinkTransaction)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
