// The matrix board ("MAT", ident 64, instance 1): it routes the resistance, capacitance /
// inductance, low-current and calibration paths to the main and aux terminal groups, and makes
// the frequency and period output of the frequency socket. It takes its base address from the
// base-address broadcast (136 in the unit).
//
//   command              params                                 results              busy
//   0    route group     group 0..1, path 0..8 or 255 (none)    -                    8 ms
//   16   open group      group 0..1                             -                    8 ms
//   32   open all        -                                      -                    10 ms
//   48   set frequency   exponent, mantissa high, middle, low   -                    3 ms
//   49   get frequency   -                                      exponent, mantissa   1 ms
//   64   stop output     -                                      -                    1 ms
//
// Frequencies travel as decimal floats (board_values.h). The output divides a 10 MHz reference
// by a whole number from 2 to 10^9, so it runs from 0.01 Hz to 5 MHz at the nearest frequency
// the divider allows; a request outside that (or negative) sets error code 2 and leaves the
// output as it was. The reply gives the frequency being made (0 while stopped) as a mantissa
// with as many decimals as 23 bits hold, and the number of decimals in byte 1, bit 7 clear.
//
// Routing works as on every relay group board (relay_group_board.h), path 255 opening the group.
// After power-up or a restart both groups are open and the output is stopped. The board has no
// flags of its own.
#pragma once

#include <cstdint>

#include "sim/relay_group_board.h"

namespace sim {

class MatrixBoard : public RelayGroupBoard {
 public:
  static constexpr int kGroups = 2;
  static constexpr double kReferenceHz = 10e6;
  enum Command : uint8_t {
    kRoute = kConnect,
    kSetFrequency = 48,
    kGetFrequency = 49,
    kStop = 64,
  };

  MatrixBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply coilSupply = {});

  bool anyRouted() const { return anyConnected(); }
  bool frequencyRunning() const { return running_; }
  // The frequency being made at the socket, 0 while stopped.
  double frequencyHz() const { return running_ ? kReferenceHz / divider_ : 0.0; }

 protected:
  void powerUp() override;

 private:
  void setFrequency(const uint8_t params[4]);
  void reportFrequency(uint8_t results[4]) const;

  bool running_ = false;
  uint32_t divider_ = 1'000'000;
};

}  // namespace sim
