#include "panel/model/presets.h"

namespace panel {
namespace {

constexpr PresetKey kResistors[] = {
    {"btn0R", "0 Ω", "0", 1, 0.1, 0},
    {"btn1R", "1 Ω", "1", 1, 1.1, 0},
    {"btn10R", "10 Ω", "10", 1, 11, 0},
    {"btn100R", "100 Ω", "100", 1, 110, 0},
    {"btn1kR", "1 kΩ", "1", 1000, 1100, 0},
    {"btn10kR", "10 kΩ", "10", 1000, 11000, 0},
    {"btn100kR", "100 kΩ", "100", 1000, 110000, 0},
    {"btn1MR", "1 MΩ", "1", 1e6, 1.1e6, 0},
    {"btn10MR", "10 MΩ", "10", 1e6, 1.1e7, 0},
    {"btn100MR", "100 MΩ", "100", 1e6, 1.1e8, 0},
    {"btn1GR", "1 GΩ", "1", 1e9, 1.1e9, 0},
};

constexpr PresetKey kConductances[] = {
    {"btnCond1nS", "1 nS", "1", 1e-9, 1.1e-9, 0},
    {"btnCond10nS", "10 nS", "10", 1e-9, 1.1e-8, 0},
    {"btnCond100nS", "100 nS", "100", 1e-9, 1.1e-7, 0},
    {"btnCond1uS", "1 µS", "1", 1e-6, 1.1e-6, 0},
    {"btnCond10uS", "10 µS", "10", 1e-6, 1.1e-5, 0},
    {"btnCond100uS", "100 µS", "100", 1e-6, 1.1e-4, 0},
    {"btnCond1mS", "1 mS", "1", 0.001, 1.1e-3, 0},
    {"btnCond10mS", "10 mS", "10", 0.001, 1.1e-2, 0},
    {"btnCond100mS", "100 mS", "100", 0.001, 1.1e-1, 0},
    {"btnCond1S", "1 S", "1", 1, 1.1, 0},
};

constexpr PresetKey kInductors[] = {
    {"btn1mH", "1 mH", "1", 0.001, 0.0015, 0},
    {"btn1_9mH", "1.9 mH", "1.9", 0.001, 0.003, 0},
    {"btn5mH", "5 mH", "5", 0.001, 0.007, 0},
    {"btn10mH", "10 mH", "10", 0.001, 0.015, 0},
    {"btn19mH", "19 mH", "19", 0.001, 0.03, 0},
    {"btn50mH", "50 mH", "50", 0.001, 0.07, 0},
    {"btn100mH", "100 mH", "100", 0.001, 0.15, 0},
    {"btn190mH", "190 mH", "190", 0.001, 0.3, 0},
    {"btn500mH", "500 mH", "500", 0.001, 0.7, 0},
    {"btn1H", "1 H", "1", 1, 1.5, 0},
    {"btn10H", "10 H", "10", 1, 15, 0},
};

constexpr PresetKey kCapacitors[] = {
    {"btn1nF", "1 nF", "1", 1e-9, 1.5e-9, 0},       {"btn10nF", "10 nF", "10", 1e-9, 1.5e-8, 0},
    {"btn100nF", "100 nF", "100", 1e-9, 1.5e-7, 0}, {"btn1uF", "1 µF", "1", 1e-6, 1.5e-6, 0},
    {"btn10uF", "10 µF", "10", 1e-6, 1.5e-5, 0},    {"btn100uF", "100 µF", "100", 1e-6, 1.5e-4, 0},
};

constexpr PresetKey kFrequencies[] = {
    {"btnFreq0_1Hz", "0.1 Hz", "0.1", 1, 0.11, 1},
    {"btnFreq0_2Hz", "0.2 Hz", "0.2", 1, 0.22, 1},
    {"btnFreq0_5Hz", "0.5 Hz", "0.5", 1, 0.55, 1},
    {"btnFreq1Hz", "1 Hz", "1", 1, 1.1, 1},
    {"btnFreq2Hz", "2 Hz", "2", 1, 2.2, 1},
    {"btnFreq5Hz", "5 Hz", "5", 1, 5.5, 1},
    {"btnFreq10Hz", "10 Hz", "10", 1, 11, 1},
    {"btnFreq20Hz", "20 Hz", "20", 1, 22, 1},
    {"btnFreq50Hz", "50 Hz", "50", 1, 55, 1},
    {"btnFreq100Hz", "100 Hz", "100", 1, 110, 2},
    {"btnFreq200Hz", "200 Hz", "200", 1, 220, 2},
    {"btnFreq500Hz", "500 Hz", "500", 1, 550, 2},
    {"btnFreq1kHz", "1 kHz", "1", 1000, 1100, 2},
    {"btnFreq2kHz", "2 kHz", "2", 1000, 2200, 2},
    {"btnFreq5kHz", "5 kHz", "5", 1000, 5500, 2},
    {"btnFreq10kHz", "10 kHz", "10", 1000, 11000, 2},
    {"btnFreq20kHz", "20 kHz", "20", 1000, 22000, 2},
    {"btnFreq50kHz", "50 kHz", "50", 1000, 55000, 2},
    {"btnFreq100kHz", "100 kHz", "100", 1000, 110000, 2},
    {"btnFreq200kHz", "200 kHz", "200", 1000, 220000, 3},
    {"btnFreq500kHz", "500 kHz", "500", 1000, 550000, 3},
    {"btnFreq1MHz", "1 MHz", "1", 1e6, 1.1e6, 3},
    {"btnFreq2MHz", "2 MHz", "2", 1e6, 2.2e6, 3},
    {"btnFreq5MHz", "5 MHz", "5", 1e6, 5.5e6, 3},
    {"btnFreq10MHz", "10 MHz", "10", 1e6, 1.1e7, 3},
    {"btnFreq20MHz", "20 MHz", "20", 1e6, 2.2e7, 3},
    {"btnFreq50MHz", "50 MHz", "50", 1e6, 5.5e7, 3},
    {"btnFreq100MHz", "100 MHz", "100", 1e6, 1.1e8, 3},
};

constexpr PresetKey kPeriods[] = {
    {"btnPer10ns", "10 ns", "10", 1e-9, 1.1e-8, 1},
    {"btnPer20ns", "20 ns", "20", 1e-9, 2.2e-8, 1},
    {"btnPer50ns", "50 ns", "50", 1e-9, 5.5e-8, 1},
    {"btnPer100ns", "100 ns", "100", 1e-9, 1.1e-7, 1},
    {"btnPer200ns", "200 ns", "200", 1e-9, 2.2e-7, 1},
    {"btnPer500ns", "500 ns", "500", 1e-9, 5.5e-7, 1},
    {"btnPer1us", "1 µs", "1", 1e-6, 1.1e-6, 1},
    {"btnPer2us", "2 µs", "2", 1e-6, 2.2e-6, 1},
    {"btnPer5us", "5 µs", "5", 1e-6, 5.5e-6, 1},
    {"btnPer10us", "10 µs", "10", 1e-6, 1.1e-5, 2},
    {"btnPer20us", "20 µs", "20", 1e-6, 2.2e-5, 2},
    {"btnPer50us", "50 µs", "50", 1e-6, 5.5e-5, 2},
    {"btnPer100us", "100 µs", "100", 1e-6, 1.1e-4, 2},
    {"btnPer200us", "200 µs", "200", 1e-6, 2.2e-4, 2},
    {"btnPer500us", "500 µs", "500", 1e-6, 5.5e-4, 2},
    {"btnPer1ms", "1 ms", "1", 0.001, 1.1e-3, 2},
    {"btnPer2ms", "2 ms", "2", 0.001, 2.2e-3, 2},
    {"btnPer5ms", "5 ms", "5", 0.001, 5.5e-3, 2},
    {"btnPer10ms", "10 ms", "10", 0.001, 1.1e-2, 2},
    {"btnPer20ms", "20 ms", "20", 0.001, 2.2e-2, 3},
    {"btnPer50ms", "50 ms", "50", 0.001, 5.5e-2, 3},
    {"btnPer100ms", "100 ms", "100", 0.001, 0.11, 3},
    {"btnPer200ms", "200 ms", "200", 0.001, 0.22, 3},
    {"btnPer500ms", "500 ms", "500", 0.001, 0.55, 3},
    {"btnPer1s", "1 s", "1", 1, 1.1, 3},
    {"btnPer2s", "2 s", "2", 1, 2.2, 3},
    {"btnPer5s", "5 s", "5", 1, 5.5, 3},
    {"btnPer10s", "10 s", "10", 1, 11, 3},
};

}  // namespace

std::span<const PresetKey> presetKeys(PresetGroup group) {
  switch (group) {
    case PresetGroup::Resistors:
      return kResistors;
    case PresetGroup::Conductances:
      return kConductances;
    case PresetGroup::Inductors:
      return kInductors;
    case PresetGroup::Capacitors:
      return kCapacitors;
    case PresetGroup::Frequencies:
      return kFrequencies;
    case PresetGroup::Periods:
      return kPeriods;
  }
  return {};
}

int activePreset(PresetGroup group, double value) {
  const std::span<const PresetKey> keys = presetKeys(group);
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].threshold > value) return static_cast<int>(i);
  return -1;
}

}  // namespace panel
