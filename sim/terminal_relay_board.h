// The terminal relay board ("TERM", ident 131, instance 1): it connects the unit's output
// sockets to the internal signal paths, selects the attenuator and lights the lamp beside each
// socket. It takes its base address from the base-address broadcast (184 in the unit).
//
//   command               params                          busy
//   0    connect group    relay group 0..7, path 0..9     8 ms
//   16   open group       relay group 0..7                8 ms
//   32   open all groups  -                               10 ms
//   48   attenuator       setting 0..3                    8 ms
//   112  lamp             relay group 0..7, state 0..2    1 ms
//
// Relay groups: 0 main, 1 aux, 2 main and aux, 3 DMM, 4 amplitude / AC hi-freq BNC, 5 DMM
// 4-wire, 6 high current, 7 frequency BNC. Paths: 0 volts 2-wire, 1 volts 4-wire, 2 high
// volts, 3 low current, 4 resistance / C / L / PRT, 5 2 A, 6 DMM volts and ohms, 7 DMM current,
// 8 20 A, 9 calibration volts. Lamp states: 0 off, 1 on, 2 the third display state.
//
// The relay coils run from the bus's switchable supply: a relay command carried out while the
// supply is low moves nothing and is counted as starved. Lamps need no coil supply. A parameter
// out of range sets error code 2 and changes nothing. After power-up or a restart every group
// is open, the attenuator is at 0 and every lamp is off. The board has no flags of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "sim/bus_module.h"
#include "sim/relay_coils.h"

namespace sim {

class TerminalRelayBoard : public BusModule {
 public:
  static constexpr uint8_t kIdent = 131;
  static constexpr uint8_t kInstance = 1;
  static constexpr int kGroups = 8;
  static constexpr uint8_t kErrorInvalidParameter = 2;
  enum Command : uint8_t {
    kConnect = 0,
    kOpen = 16,
    kOpenAll = 32,
    kAttenuator = 48,
    kLamp = 112,
  };

  // `coilSupply` tells whether the switchable supply is up; without one it always is.
  TerminalRelayBoard(ModuleBus& bus, platform::Clock& clock, std::function<bool()> coilSupply = {});

  // The path a relay group is connected to; nothing while the group is open.
  std::optional<uint8_t> path(uint8_t group) const;
  bool anyConnected() const;
  uint8_t attenuation() const { return attenuation_; }
  uint8_t lamp(uint8_t group) const { return group < kGroups ? lamps_[group] : 0; }
  // Relay commands that arrived while the coil supply was low.
  int starvedCommands() const { return coils_.starved(); }

 protected:
  bool execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) override;
  int64_t busyTimeFor(uint8_t code) const override;
  void powerUp() override;

 private:
  void relayChange(bool valid, const std::function<void()>& change) {
    coils_.change(*this, valid, kErrorInvalidParameter, change);
  }

  RelayCoils coils_;
  std::array<std::optional<uint8_t>, kGroups> paths_{};
  std::array<uint8_t, kGroups> lamps_{};
  uint8_t attenuation_ = 0;
};

}  // namespace sim
