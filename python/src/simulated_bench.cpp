#include "python/src/simulated_bench.h"

#include "sim/hp34401a.h"

namespace tavixpy {
namespace {

// Relay group and path of the terminal relay board that put the voltage source on the main
// terminals, two-wire.
constexpr uint8_t kMainTerminals = 0;
constexpr uint8_t kVoltsTwoWire = 0;

// DAC counts per volt of the voltage source's DC ranges, by board range code.
struct SourceRange {
  uint8_t code;
  double countsPerVolt;
};
constexpr SourceRange kDcVoltRanges[] = {
    {1, 50e6},
    {2, 5e6},
    {3, 0.5e6},
    {4, 500e6},
};

// Hosts and their units stay for the whole process (control_host.h), so the pointer does too.
sim::SimulatedUnit* newestUnit = nullptr;

}  // namespace

double mainTerminalVolts(sim::SimulatedUnit& unit) {
  if (unit.terminalRelay().path(kMainTerminals) != kVoltsTwoWire) return 0;
  const auto& source = unit.voltageSource();
  for (const auto& r : kDcVoltRanges)
    if (r.code == source.range())
      return static_cast<double>(source.signedDacCode()) / r.countsPerVolt;
  return 0;
}

std::unique_ptr<sim::SimulatedUnit> makeBenchUnit(platform::Clock& clock) {
  auto unit = std::make_unique<sim::SimulatedUnit>(clock);
  // Nothing here reads the unit's own records.
  unit->setRecordLimit(0);
  newestUnit = unit.get();
  return unit;
}

std::unique_ptr<platform::LoopbackDevice> makeBenchMeter(platform::Clock& clock) {
  auto meter = std::make_unique<sim::Hp34401a>(clock);
  meter->setLineRecordLimit(0);
  meter->setReadingSource([] { return newestUnit ? mainTerminalVolts(*newestUnit) : 0.0; });
  return meter;
}

}  // namespace tavixpy
