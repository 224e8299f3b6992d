// The floor under the driver's figures, on the same real clock and the same tavix-sim
// --wire-timing pseudo-terminal: one BusWriteByte and one BusReadByte through the bus control
// alone, and one 10 ms pause of the real clock. What a driver call takes beyond its pauses and
// frames times these is the driver's own.
//
// Counters: write_us, read_us (one transaction each), sleep10_us (a 10 ms pause), and for
// comparison reply_us_write, reply_us_read (what the simulator delays each reply: 2 and 3 bytes
// at 115200 baud).
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "automation/host_kit.h"
#include "automation/typed_call.h"
#include "bench/driver/driver_host.h"
#include "bench/driver/wire_tally.h"
#include "bench/support/pty_peers.h"
#include "buslink/bexa_control.h"

namespace {

constexpr uint8_t kRelayModule = 0x10;
constexpr uint8_t kBusWriteByte = 0x30, kBusReadByte = 0x31;

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LinkReference(benchmark::State& state) {
  bench::Peer sim;
  try {
    sim = bench::startSimulator(std::string(TAVIX_BIN_DIR) + "/tavix-sim",
                                {"--wire-timing", "--baud", std::to_string(bench::kLinkBaud)});
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  automation::RealHost host;
  host.ports.routeToDevice(1, sim.device);
  auto bexa = std::make_unique<bexa::BexaControl>(host.site);
  bexa->initialize();
  bexa->initProperties();
  if (automation::callAs<uint8_t>(*bexa, bexa::kDispCommsOpen).value != 0) {
    state.SkipWithError("cannot open the simulator's port");
    bench::stop(sim);
    return;
  }
  double write = 0, read = 0, sleep = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const uint8_t w =
        automation::callAs<uint8_t>(*bexa, bexa::kDispBusWriteByte, kRelayModule, 0x55).value;
    write += since(t0);
    const auto t1 = std::chrono::steady_clock::now();
    uint8_t data = 0;
    const uint8_t r =
        automation::callAs<uint8_t>(*bexa, bexa::kDispBusReadByte, kRelayModule, data).value;
    read += since(t1);
    const auto t2 = std::chrono::steady_clock::now();
    host.clock.sleepMs(10);
    sleep += since(t2);
    state.SetIterationTime(since(t0));
    if (w != 0 || r != 0) {
      state.SkipWithError("transaction failed");
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["write_us"] = 1e6 * write / n;
    state.counters["read_us"] = 1e6 * read / n;
    state.counters["sleep10_us"] = 1e6 * sleep / n;
    bench::WireTally reply;
    reply.bytesBack = bench::replyBytes(kBusWriteByte);
    state.counters["reply_us_write"] = 1e6 * reply.replySeconds(bench::kLinkBaud);
    reply.bytesBack = bench::replyBytes(kBusReadByte);
    state.counters["reply_us_read"] = 1e6 * reply.replySeconds(bench::kLinkBaud);
  }
  automation::callAs<uint8_t>(*bexa, bexa::kDispCommsClose);
  bexa->terminate();
  bench::stop(sim);
}
BENCHMARK(BM_LinkReference)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
