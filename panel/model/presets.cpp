#include "panel/model/presets.h"

namespace panel {
namespace {

constexpr PresetKey kResistors[] = {
    {"btn0R", "0", 1, 0.1},
    {"btn1R", "1", 1, 1.1},
    {"btn10R", "10", 1, 11},
    {"btn100R", "100", 1, 110},
    {"btn1kR", "1", 1000, 1100},
    {"btn10kR", "10", 1000, 11000},
    {"btn100kR", "100", 1000, 110000},
    {"btn1MR", "1", 1e6, 1.1e6},
    {"btn10MR", "10", 1e6, 1.1e7},
    {"btn100MR", "100", 1e6, 1.1e8},
    {"btn1GR", "1", 1e9, 1.1e9},
};

constexpr PresetKey kConductances[] = {
    {"btnCond1nS", "1", 1e-9, 1.1e-9},      {"btnCond10nS", "10", 1e-9, 1.1e-8},
    {"btnCond100nS", "100", 1e-9, 1.1e-7},  {"btnCond1uS", "1", 1e-6, 1.1e-6},
    {"btnCond10uS", "10", 1e-6, 1.1e-5},    {"btnCond100uS", "100", 1e-6, 1.1e-4},
    {"btnCond1mS", "1", 0.001, 1.1e-3},     {"btnCond10mS", "10", 0.001, 1.1e-2},
    {"btnCond100mS", "100", 0.001, 1.1e-1}, {"btnCond1S", "1", 1, 1.1},
};

constexpr PresetKey kInductors[] = {
    {"btn1mH", "1", 0.001, 0.0015},   {"btn1_9mH", "1.9", 0.001, 0.003},
    {"btn5mH", "5", 0.001, 0.007},    {"btn10mH", "10", 0.001, 0.015},
    {"btn19mH", "19", 0.001, 0.03},   {"btn50mH", "50", 0.001, 0.07},
    {"btn100mH", "100", 0.001, 0.15}, {"btn190mH", "190", 0.001, 0.3},
    {"btn500mH", "500", 0.001, 0.7},  {"btn1H", "1", 1, 1.5},
    {"btn10H", "10", 1, 15},
};

constexpr PresetKey kCapacitors[] = {
    {"btn1nF", "1", 1e-9, 1.5e-9},     {"btn10nF", "10", 1e-9, 1.5e-8},
    {"btn100nF", "100", 1e-9, 1.5e-7}, {"btn1uF", "1", 1e-6, 1.5e-6},
    {"btn10uF", "10", 1e-6, 1.5e-5},   {"btn100uF", "100", 1e-6, 1.5e-4},
};

constexpr PresetKey kFrequencies[] = {
    {"btnFreq0_1Hz", "0.1", 1, 0.11},
    {"btnFreq0_2Hz", "0.2", 1, 0.22},
    {"btnFreq0_5Hz", "0.5", 1, 0.55},
    {"btnFreq1Hz", "1", 1, 1.1},
    {"btnFreq2Hz", "2", 1, 2.2},
    {"btnFreq5Hz", "5", 1, 5.5},
    {"btnFreq10Hz", "10", 1, 11},
    {"btnFreq20Hz", "20", 1, 22},
    {"btnFreq50Hz", "50", 1, 55},
    {"btnFreq100Hz", "100", 1, 110},
    {"btnFreq200Hz", "200", 1, 220},
    {"btnFreq500Hz", "500", 1, 550},
    {"btnFreq1kHz", "1", 1000, 1100},
    {"btnFreq2kHz", "2", 1000, 2200},
    {"btnFreq5kHz", "5", 1000, 5500},
    {"btnFreq10kHz", "10", 1000, 11000},
    {"btnFreq20kHz", "20", 1000, 22000},
    {"btnFreq50kHz", "50", 1000, 55000},
    {"btnFreq100kHz", "100", 1000, 110000},
    {"btnFreq200kHz", "200", 1000, 220000},
    {"btnFreq500kHz", "500", 1000, 550000},
    {"btnFreq1MHz", "1", 1e6, 1.1e6},
    {"btnFreq2MHz", "2", 1e6, 2.2e6},
    {"btnFreq5MHz", "5", 1e6, 5.5e6},
    {"btnFreq10MHz", "10", 1e6, 1.1e7},
    {"btnFreq20MHz", "20", 1e6, 2.2e7},
    {"btnFreq50MHz", "50", 1e6, 5.5e7},
    {"btnFreq100MHz", "100", 1e6, 1.1e8},
};

constexpr PresetKey kPeriods[] = {
    {"btnPer10ns", "10", 1e-9, 1.1e-8},
    {"btnPer20ns", "20", 1e-9, 2.2e-8},
    {"btnPer50ns", "50", 1e-9, 5.5e-8},
    {"btnPer100ns", "100", 1e-9, 1.1e-7},
    {"btnPer200ns", "200", 1e-9, 2.2e-7},
    {"btnPer500ns", "500", 1e-9, 5.5e-7},
    {"btnPer1us", "1", 1e-6, 1.1e-6},
    {"btnPer2us", "2", 1e-6, 2.2e-6},
    {"btnPer5us", "5", 1e-6, 5.5e-6},
    {"btnPer10us", "10", 1e-6, 1.1e-5},
    {"btnPer20us", "20", 1e-6, 2.2e-5},
    {"btnPer50us", "50", 1e-6, 5.5e-5},
    {"btnPer100us", "100", 1e-6, 1.1e-4},
    {"btnPer200us", "200", 1e-6, 2.2e-4},
    {"btnPer500us", "500", 1e-6, 5.5e-4},
    {"btnPer1ms", "1", 0.001, 1.1e-3},
    {"btnPer2ms", "2", 0.001, 2.2e-3},
    {"btnPer5ms", "5", 0.001, 5.5e-3},
    {"btnPer10ms", "10", 0.001, 1.1e-2},
    {"btnPer20ms", "20", 0.001, 2.2e-2},
    {"btnPer50ms", "50", 0.001, 5.5e-2},
    {"btnPer100ms", "100", 0.001, 0.11},
    {"btnPer200ms", "200", 0.001, 0.22},
    {"btnPer500ms", "500", 0.001, 0.55},
    {"btnPer1s", "1", 1, 1.1},
    {"btnPer2s", "2", 1, 2.2},
    {"btnPer5s", "5", 1, 5.5},
    {"btnPer10s", "10", 1, 11},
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
