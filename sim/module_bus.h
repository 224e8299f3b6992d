// The instrument's internal register bus as the simulated bus controller sees it: 256 byte
// addresses. Plain memory answers where no board sits; a board model plugs into its eight
// addresses (or into the broadcast block 253..255, which every board hears) and answers there.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

class BusDevice {
 public:
  virtual ~BusDevice() = default;
  // Offsets are relative to the window the device was attached at.
  virtual uint8_t read(uint8_t offset) = 0;
  virtual void write(uint8_t offset, uint8_t value) = 0;
  // The bus's module reset line was pulsed.
  virtual void resetModules() {}
  // The device's view of the shared broadcast registers (253 command, 254/255 parameters).
  virtual void broadcast(uint8_t command, uint8_t param1, uint8_t param2) {}
  // True while the device holds the module service-request line.
  virtual bool serviceRequest() const { return false; }
};

class ModuleBus {
 public:
  ModuleBus();

  uint8_t read(uint8_t addr);
  void write(uint8_t addr, uint8_t value);
  void resetModules();
  bool serviceRequestActive() const;

  // Attaches `device` at base..base+7 (base a multiple of 8); null detaches. Devices that take
  // their address from a broadcast call attach()/detach() themselves through the bus they hear.
  void attach(uint8_t base, BusDevice* device);
  // Every device added here hears broadcasts and resets wherever it sits.
  void addListener(BusDevice* device);
  void removeListener(BusDevice* device);
  BusDevice* deviceAt(uint8_t addr) const;

 private:
  // Listeners and attached devices, each once.
  std::vector<BusDevice*> everyDevice() const;

  uint8_t memory_[256] = {};
  BusDevice* windows_[32] = {};
  std::vector<BusDevice*> listeners_;
};

}  // namespace sim
