#include "python/src/simulated_bench.h"

#include "sim/hp34401a.h"
#include "sim/meter_wiring.h"

namespace tavixpy {
namespace {

// Hosts and their units stay for the whole process (control_host.h), so the pointer does too.
sim::SimulatedUnit* newestUnit = nullptr;

// What the inputs see with no unit at all: what they see on a unit with every terminal open.
double openInput(sim::MeterFunction f) {
  static platform::VirtualClock clock;
  static auto* idle = new sim::SimulatedUnit(clock);
  return sim::terminalInput(*idle, f);
}

}  // namespace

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
  meter->model().setInputs([](sim::MeterFunction f) {
    return newestUnit ? sim::terminalInput(*newestUnit, f) : openInput(f);
  });
  return meter;
}

}  // namespace tavixpy
