#include "sim/module_bus.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint8_t kWindowSize = 8;
constexpr uint8_t kHighestBase = 240;  // 248..255 would overlap the broadcast block
constexpr uint8_t kBroadcastCommand = 253;
constexpr uint8_t kBroadcastParam1 = 254;
constexpr uint8_t kBroadcastParam2 = 255;

}  // namespace

ModuleBus::ModuleBus() = default;

BusDevice* ModuleBus::deviceAt(uint8_t addr) const {
  return windows_[addr / kWindowSize];
}

uint8_t ModuleBus::read(uint8_t addr) {
  if (BusDevice* device = deviceAt(addr)) return device->read(addr % kWindowSize);
  return memory_[addr];
}

void ModuleBus::write(uint8_t addr, uint8_t value) {
  if (BusDevice* device = deviceAt(addr)) {
    device->write(addr % kWindowSize, value);
    return;
  }
  memory_[addr] = value;
  if (addr != kBroadcastCommand) return;
  // A broadcast may make a device attach or detach itself, so the audience is fixed first.
  const uint8_t p1 = memory_[kBroadcastParam1];
  const uint8_t p2 = memory_[kBroadcastParam2];
  for (BusDevice* device : everyDevice()) device->broadcast(value, p1, p2);
}

void ModuleBus::resetModules() {
  for (BusDevice* device : everyDevice()) device->resetModules();
}

bool ModuleBus::serviceRequestActive() const {
  for (BusDevice* device : everyDevice()) {
    if (device->serviceRequest()) return true;
  }
  return false;
}

void ModuleBus::attach(uint8_t base, BusDevice* device) {
  if (base % kWindowSize != 0 || base > kHighestBase) return;
  windows_[base / kWindowSize] = device;
}

void ModuleBus::addListener(BusDevice* device) {
  if (device && std::find(listeners_.begin(), listeners_.end(), device) == listeners_.end()) {
    listeners_.push_back(device);
  }
}

void ModuleBus::removeListener(BusDevice* device) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), device), listeners_.end());
}

std::vector<BusDevice*> ModuleBus::everyDevice() const {
  // Each device once, even when it is a listener and sits in one or more windows as well.
  std::vector<BusDevice*> all = listeners_;
  for (BusDevice* device : windows_) {
    if (device && std::find(all.begin(), all.end(), device) == all.end()) all.push_back(device);
  }
  return all;
}

}  // namespace sim
