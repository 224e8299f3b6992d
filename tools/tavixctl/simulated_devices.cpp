#include "tools/tavixctl/simulated_devices.h"

#include "sim/hp34401a.h"
#include "sim/simulated_unit.h"

namespace tavixctl {
namespace {

std::unique_ptr<platform::LoopbackDevice> unit(platform::Clock& clock, FrameLog log) {
  auto device = std::make_unique<sim::SimulatedUnit>(clock);
  // Nothing here reads the unit's own records; --sim-log gets every frame as it comes.
  device->setRecordLimit(0);
  if (log) device->controller().setFrameLog(std::move(log));
  return device;
}

// The multimeter logs every SCPI line it receives.
std::unique_ptr<platform::LoopbackDevice> meter(platform::Clock& clock, FrameLog log) {
  auto device = std::make_unique<sim::Hp34401a>(clock);
  device->setLineRecordLimit(0);
  if (log) device->setLineLog(std::move(log));
  return device;
}

}  // namespace

std::unique_ptr<platform::LoopbackDevice> makeSimulatedDevice(std::string_view control,
                                                              platform::Clock& clock, FrameLog log,
                                                              std::string* why) {
  if (control == "bexa" || control == "driver") return unit(clock, std::move(log));
  if (control == "dmm") return meter(clock, std::move(log));
  *why = "no simulated device for control " + std::string(control);
  return nullptr;
}

}  // namespace tavixctl
