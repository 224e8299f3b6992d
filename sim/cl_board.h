// The capacitance/inductance board ("C&L", ident 99, instance 1): switches one of its standard
// capacitors or inductors to the terminals. It takes its base address from the broadcast (128
// in the unit).
//
//   command                params                                          busy
//   0    capacitor         code 0 (0 F), 16 1 nF, 32 10 nF .. 96 100 µF    20 ms
//   16   inductor          code 0 (0 H), 16 1 mH, 32 1.9 mH, 48 5 mH,      20 ms
//                          64 10 mH, 80 19 mH, 96 50 mH, 112 100 mH,
//                          128 190 mH, 144 500 mH, 160 1 H, 176 10 H
//   48   disconnect        -                                               20 ms
//
// Selecting a standard replaces the one before. A code not in the table sets error code 2 and
// changes nothing. Every command moves relays and so waits for the bus's switchable supply
// (board_model.h). After power-up or a restart nothing is connected. No flags of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/board_model.h"

namespace sim {

class CLBoard : public BoardModel {
 public:
  enum class Kind { Capacitance, Inductance };
  struct Standard {
    Kind kind;
    uint8_t code;
    double nominal;  // farads or henries
  };

  CLBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply = {});

  // The standard on the terminals, nothing while disconnected.
  const std::optional<Standard>& standard() const { return standard_; }
  // The nominal value of a code, nothing for a code the board does not have.
  static std::optional<double> nominal(Kind kind, uint8_t code);

 protected:
  void powerUp() override { standard_.reset(); }

 private:
  void select(Kind kind, uint8_t code);

  std::optional<Standard> standard_;
};

}  // namespace sim
