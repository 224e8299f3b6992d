#include "tools/tavixctl/host_environment.h"

#include "platform/locations.h"
#include "tools/tavixctl/simulated_devices.h"

namespace tavixctl {

std::unique_ptr<HostEnvironment> makeEnvironment(const Options& o, const ControlEntry& control,
                                                 std::ostream& out, std::string* why) {
  auto env = std::make_unique<HostEnvironment>(
      o.settingsFile.empty() ? platform::settingsFilePath() : o.settingsFile, out);
  if (o.simulate) {
    FrameLog log;
    if (!o.simLog.empty()) {
      env->simLog.open(o.simLog, std::ios::out | std::ios::trunc);
      if (!env->simLog) {
        *why = "cannot write " + o.simLog;
        return nullptr;
      }
      // Flushed line by line: the log is complete even if the program is killed.
      log = [file = &env->simLog](const std::string& line) { *file << line << std::endl; };
    }
    env->device = makeSimulatedDevice(control.name, env->clock, std::move(log), why);
    if (!env->device) return nullptr;
    env->ports.routeAllToLoopback(env->device.get());
  }
  if (!o.device.empty()) env->ports.routeToDevice(o.port.value_or(1), o.device);
  return env;
}

}  // namespace tavixctl
