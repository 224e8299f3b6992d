#include "python/src/control_host.h"

#include <vector>

#include "platform/locations.h"
#include "python/src/simulated_bench.h"

namespace tavixpy {
namespace {

bool servesUnit(const HostRequest& r) {
  return r.name == "bexa" || r.name == "driver";
}

}  // namespace

ControlHost* makeHost(const HostRequest& r, std::string* why) {
  if (r.simulate && !r.device.empty()) {
    *why = "simulate and device exclude each other";
    return nullptr;
  }
  if (r.simulate && !servesUnit(r) && r.name != "dmm") {
    *why = "no simulated device for " + r.progId;
    return nullptr;
  }
  if (r.virtualTime && !r.simulate) {
    *why = "virtual time needs a simulated device";
    return nullptr;
  }
  std::unique_ptr<platform::Clock> clock;
  if (r.virtualTime)
    clock = std::make_unique<platform::VirtualClock>();
  else
    clock = std::make_unique<platform::RealClock>();
  auto host = std::make_unique<ControlHost>(
      std::move(clock), r.settingsFile.empty() ? platform::settingsFilePath() : r.settingsFile);
  if (r.simulate) {
    if (servesUnit(r)) {
      auto unit = makeBenchUnit(*host->clock);
      // On virtual time only the bytes' time on the wire moves the clock while the driver
      // polls a board until it is ready.
      if (r.virtualTime) unit->controller().setWireTiming(true);
      host->unit = unit.get();
      host->device = std::move(unit);
    } else {
      host->device = makeBenchMeter(*host->clock);
    }
    host->ports.routeAllToLoopback(host->device.get());
  }
  if (!r.device.empty()) host->ports.routeToDevice(1, r.device);
  // Kept for the rest of the process, and never destroyed even then (see the header).
  static auto* hosts = new std::vector<std::unique_ptr<ControlHost>>;
  hosts->push_back(std::move(host));
  return hosts->back().get();
}

}  // namespace tavixpy
