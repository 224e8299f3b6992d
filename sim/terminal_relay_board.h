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
// The group commands work as on every relay group board (relay_group_board.h); the attenuator
// relays wait for the coil supply too, the lamps need none. A parameter out of range sets error
// code 2 and changes nothing. After power-up or a restart every group is open, the attenuator is
// at 0 and every lamp is off. The board has no flags of its own.
#pragma once

#include <array>
#include <cstdint>

#include "sim/relay_group_board.h"

namespace sim {

class TerminalRelayBoard : public RelayGroupBoard {
 public:
  static constexpr int kGroups = 8;
  enum Command : uint8_t {
    kAttenuator = 48,
    kLamp = 112,
  };

  TerminalRelayBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply coilSupply = {});

  uint8_t attenuation() const { return attenuation_; }
  uint8_t lamp(uint8_t group) const { return hasGroup(group) ? lamps_[group] : 0; }

 protected:
  void powerUp() override;

 private:
  std::array<uint8_t, kGroups> lamps_{};
  uint8_t attenuation_ = 0;
};

}  // namespace sim
