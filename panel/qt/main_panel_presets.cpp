#include "panel/qt/main_panel_presets.h"

namespace panel {

namespace {

using F = PresetFamily;

constexpr PresetRow kPresets[] = {
    {F::Resistors, 0, "btn0R", "0 Ω", "0", 1},
    {F::Resistors, 0, "btn1R", "1 Ω", "1", 1},
    {F::Resistors, 0, "btn10R", "10 Ω", "10", 1},
    {F::Resistors, 0, "btn100R", "100 Ω", "100", 1},
    {F::Resistors, 0, "btn1kR", "1 kΩ", "1", 1000},
    {F::Resistors, 0, "btn10kR", "10 kΩ", "10", 1000},
    {F::Resistors, 0, "btn100kR", "100 kΩ", "100", 1000},
    {F::Resistors, 0, "btn1MR", "1 MΩ", "1", 1e6},
    {F::Resistors, 0, "btn10MR", "10 MΩ", "10", 1e6},
    {F::Resistors, 0, "btn100MR", "100 MΩ", "100", 1e6},
    {F::Resistors, 0, "btn1GR", "1 GΩ", "1", 1e9},

    {F::Conductances, 0, "btnCond1nS", "1 nS", "1", 1e-9},
    {F::Conductances, 0, "btnCond10nS", "10 nS", "10", 1e-9},
    {F::Conductances, 0, "btnCond100nS", "100 nS", "100", 1e-9},
    {F::Conductances, 0, "btnCond1uS", "1 µS", "1", 1e-6},
    {F::Conductances, 0, "btnCond10uS", "10 µS", "10", 1e-6},
    {F::Conductances, 0, "btnCond100uS", "100 µS", "100", 1e-6},
    {F::Conductances, 0, "btnCond1mS", "1 mS", "1", 0.001},
    {F::Conductances, 0, "btnCond10mS", "10 mS", "10", 0.001},
    {F::Conductances, 0, "btnCond100mS", "100 mS", "100", 0.001},
    {F::Conductances, 0, "btnCond1S", "1 S", "1", 1},

    {F::Inductors, 0, "btn1mH", "1 mH", "1", 0.001},
    {F::Inductors, 0, "btn1_9mH", "1.9 mH", "1.9", 0.001},
    {F::Inductors, 0, "btn5mH", "5 mH", "5", 0.001},
    {F::Inductors, 0, "btn10mH", "10 mH", "10", 0.001},
    {F::Inductors, 0, "btn19mH", "19 mH", "19", 0.001},
    {F::Inductors, 0, "btn50mH", "50 mH", "50", 0.001},
    {F::Inductors, 0, "btn100mH", "100 mH", "100", 0.001},
    {F::Inductors, 0, "btn190mH", "190 mH", "190", 0.001},
    {F::Inductors, 0, "btn500mH", "500 mH", "500", 0.001},
    {F::Inductors, 0, "btn1H", "1 H", "1", 1},
    {F::Inductors, 0, "btn10H", "10 H", "10", 1},

    {F::Capacitors, 0, "btn1nF", "1 nF", "1", 1e-9},
    {F::Capacitors, 0, "btn10nF", "10 nF", "10", 1e-9},
    {F::Capacitors, 0, "btn100nF", "100 nF", "100", 1e-9},
    {F::Capacitors, 0, "btn1uF", "1 µF", "1", 1e-6},
    {F::Capacitors, 0, "btn10uF", "10 µF", "10", 1e-6},
    {F::Capacitors, 0, "btn100uF", "100 µF", "100", 1e-6},

    {F::Frequencies, 1, "btnFreq0_1Hz", "0.1 Hz", "0.1", 1},
    {F::Frequencies, 1, "btnFreq0_2Hz", "0.2 Hz", "0.2", 1},
    {F::Frequencies, 1, "btnFreq0_5Hz", "0.5 Hz", "0.5", 1},
    {F::Frequencies, 1, "btnFreq1Hz", "1 Hz", "1", 1},
    {F::Frequencies, 1, "btnFreq2Hz", "2 Hz", "2", 1},
    {F::Frequencies, 1, "btnFreq5Hz", "5 Hz", "5", 1},
    {F::Frequencies, 1, "btnFreq10Hz", "10 Hz", "10", 1},
    {F::Frequencies, 1, "btnFreq20Hz", "20 Hz", "20", 1},
    {F::Frequencies, 1, "btnFreq50Hz", "50 Hz", "50", 1},
    {F::Frequencies, 2, "btnFreq100Hz", "100 Hz", "100", 1},
    {F::Frequencies, 2, "btnFreq200Hz", "200 Hz", "200", 1},
    {F::Frequencies, 2, "btnFreq500Hz", "500 Hz", "500", 1},
    {F::Frequencies, 2, "btnFreq1kHz", "1 kHz", "1", 1000},
    {F::Frequencies, 2, "btnFreq2kHz", "2 kHz", "2", 1000},
    {F::Frequencies, 2, "btnFreq5kHz", "5 kHz", "5", 1000},
    {F::Frequencies, 2, "btnFreq10kHz", "10 kHz", "10", 1000},
    {F::Frequencies, 2, "btnFreq20kHz", "20 kHz", "20", 1000},
    {F::Frequencies, 2, "btnFreq50kHz", "50 kHz", "50", 1000},
    {F::Frequencies, 2, "btnFreq100kHz", "100 kHz", "100", 1000},
    {F::Frequencies, 3, "btnFreq200kHz", "200 kHz", "200", 1000},
    {F::Frequencies, 3, "btnFreq500kHz", "500 kHz", "500", 1000},
    {F::Frequencies, 3, "btnFreq1MHz", "1 MHz", "1", 1e6},
    {F::Frequencies, 3, "btnFreq2MHz", "2 MHz", "2", 1e6},
    {F::Frequencies, 3, "btnFreq5MHz", "5 MHz", "5", 1e6},
    {F::Frequencies, 3, "btnFreq10MHz", "10 MHz", "10", 1e6},
    {F::Frequencies, 3, "btnFreq20MHz", "20 MHz", "20", 1e6},
    {F::Frequencies, 3, "btnFreq50MHz", "50 MHz", "50", 1e6},
    {F::Frequencies, 3, "btnFreq100MHz", "100 MHz", "100", 1e6},

    {F::Periods, 1, "btnPer10ns", "10 ns", "10", 1e-9},
    {F::Periods, 1, "btnPer20ns", "20 ns", "20", 1e-9},
    {F::Periods, 1, "btnPer50ns", "50 ns", "50", 1e-9},
    {F::Periods, 1, "btnPer100ns", "100 ns", "100", 1e-9},
    {F::Periods, 1, "btnPer200ns", "200 ns", "200", 1e-9},
    {F::Periods, 1, "btnPer500ns", "500 ns", "500", 1e-9},
    {F::Periods, 1, "btnPer1us", "1 µs", "1", 1e-6},
    {F::Periods, 1, "btnPer2us", "2 µs", "2", 1e-6},
    {F::Periods, 1, "btnPer5us", "5 µs", "5", 1e-6},
    {F::Periods, 2, "btnPer10us", "10 µs", "10", 1e-6},
    {F::Periods, 2, "btnPer20us", "20 µs", "20", 1e-6},
    {F::Periods, 2, "btnPer50us", "50 µs", "50", 1e-6},
    {F::Periods, 2, "btnPer100us", "100 µs", "100", 1e-6},
    {F::Periods, 2, "btnPer200us", "200 µs", "200", 1e-6},
    {F::Periods, 2, "btnPer500us", "500 µs", "500", 1e-6},
    {F::Periods, 2, "btnPer1ms", "1 ms", "1", 0.001},
    {F::Periods, 2, "btnPer2ms", "2 ms", "2", 0.001},
    {F::Periods, 2, "btnPer5ms", "5 ms", "5", 0.001},
    {F::Periods, 2, "btnPer10ms", "10 ms", "10", 0.001},
    {F::Periods, 3, "btnPer20ms", "20 ms", "20", 0.001},
    {F::Periods, 3, "btnPer50ms", "50 ms", "50", 0.001},
    {F::Periods, 3, "btnPer100ms", "100 ms", "100", 0.001},
    {F::Periods, 3, "btnPer200ms", "200 ms", "200", 0.001},
    {F::Periods, 3, "btnPer500ms", "500 ms", "500", 0.001},
    {F::Periods, 3, "btnPer1s", "1 s", "1", 1},
    {F::Periods, 3, "btnPer2s", "2 s", "2", 1},
    {F::Periods, 3, "btnPer5s", "5 s", "5", 1},
    {F::Periods, 3, "btnPer10s", "10 s", "10", 1},
};

}  // namespace

std::span<const PresetRow> mainPanelPresets() {
  return kPresets;
}

}  // namespace panel
