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
// Frequencies travel as four-byte decimal floats: byte 1 the power of ten (bit 7 set for a
// negative power, bits 0..6 its size), bytes 2..4 a sign-magnitude mantissa (bit 7 of byte 2
// the sign, 23-bit magnitude). The output divides a 10 MHz reference by a whole number from 2
// to 10^9, so it runs from 0.01 Hz to 5 MHz at the nearest frequency the divider allows; a
// request outside that (or negative) sets error code 2 and leaves the output as it was. The
// reply gives the frequency being made (0 while stopped) as a mantissa with as many decimals
// as 23 bits hold, and the number of decimals in byte 1, bit 7 clear.
//
// Relay coils run from the switchable supply as on the terminal relay board: a routing command
// while the supply is low moves nothing and is counted as starved. After power-up or a restart
// both groups are open and the output is stopped. The board has no flags of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "sim/bus_module.h"
#include "sim/relay_coils.h"

namespace sim {

class MatrixBoard : public BusModule {
 public:
  static constexpr uint8_t kIdent = 64;
  static constexpr uint8_t kInstance = 1;
  static constexpr int kGroups = 2;
  static constexpr uint8_t kNoPath = 255;
  static constexpr uint8_t kErrorInvalidParameter = 2;
  static constexpr double kReferenceHz = 10e6;
  enum Command : uint8_t {
    kRoute = 0,
    kOpen = 16,
    kOpenAll = 32,
    kSetFrequency = 48,
    kGetFrequency = 49,
    kStop = 64,
  };

  // `coilSupply` tells whether the switchable supply is up; without one it always is.
  MatrixBoard(ModuleBus& bus, platform::Clock& clock, std::function<bool()> coilSupply = {});

  // The path a group is routed to; nothing while it is open (routing to 255 opens it too).
  std::optional<uint8_t> path(uint8_t group) const;
  bool anyRouted() const;
  bool frequencyRunning() const { return running_; }
  // The frequency being made at the socket, 0 while stopped.
  double frequencyHz() const { return running_ ? kReferenceHz / divider_ : 0.0; }
  int starvedCommands() const { return coils_.starved(); }

 protected:
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override;
  int64_t busyTimeFor(uint8_t code) const override;
  void powerUp() override;

 private:
  void relayChange(bool valid, const std::function<void()>& change) {
    coils_.change(*this, valid, kErrorInvalidParameter, change);
  }
  void setFrequency(const uint8_t params[4]);
  void reportFrequency(uint8_t results[4]) const;

  RelayCoils coils_;
  std::array<std::optional<uint8_t>, kGroups> paths_{};
  bool running_ = false;
  uint32_t divider_ = 1'000'000;
};

}  // namespace sim
