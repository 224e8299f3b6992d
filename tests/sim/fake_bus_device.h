// A board stand-in for the module bus tests: eight plain registers, and a record of the resets
// and broadcasts it heard. It can hold the service-request line and can move itself to the base
// address a broadcast gives it, as boards that take their address from the bus do.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "sim/module_bus.h"

namespace sim::test {

class FakeBusDevice : public BusDevice {
 public:
  uint8_t read(uint8_t offset) override { return regs[offset]; }
  void write(uint8_t offset, uint8_t value) override { regs[offset] = value; }
  void resetModules() override { ++resets; }
  void broadcast(uint8_t command, uint8_t param1, uint8_t param2) override {
    broadcasts.emplace_back(command, param1, param2);
    if (bus && command == kSetBaseAddress && param1 == ident) {
      bus->attach(static_cast<uint8_t>((param2 & 0x1F) * 8), this);
    }
  }
  bool serviceRequest() const override { return srq; }

  static constexpr uint8_t kSetBaseAddress = 0xFB;

  uint8_t regs[8] = {};
  int resets = 0;
  std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> broadcasts;
  bool srq = false;
  // Set to let the device attach itself when a base-address broadcast names its ident.
  ModuleBus* bus = nullptr;
  uint8_t ident = 0;
};

}  // namespace sim::test
