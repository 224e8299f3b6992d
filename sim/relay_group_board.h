// A board whose relays form groups, each open or connecting its sockets to one signal path: the
// terminal relay board and the matrix board. Their group commands are the same:
//
//   command             params                busy
//   0    connect group  group, path           8 ms
//   16   open group     group                 8 ms
//   32   open all       -                     10 ms
//
// Which paths command 0 takes is the board's own; path 255, where a board takes it, opens the
// group. A group or path out of range sets error code 2 and changes nothing, and every group
// command waits for the coil supply (board_model.h). After power-up or a restart every group is
// open.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/board_model.h"

namespace sim {

class RelayGroupBoard : public BoardModel {
 public:
  static constexpr uint8_t kErrorInvalidParameter = 2;
  static constexpr uint8_t kNoPath = 255;
  enum GroupCommand : uint8_t {
    kConnect = 0,
    kOpen = 16,
    kOpenAll = 32,
  };

  // The path a group is connected to; nothing while it is open.
  std::optional<uint8_t> path(uint8_t group) const;
  bool anyConnected() const;

 protected:
  RelayGroupBoard(ModuleBus& bus, platform::Clock& clock, Identity id, CoilSupply coilSupply,
                  int groups, std::function<bool(uint8_t path)> takesPath);

  bool hasGroup(uint8_t group) const { return group < paths_.size(); }
  void powerUp() override;

 private:
  void openAll();

  std::vector<std::optional<uint8_t>> paths_;
};

}  // namespace sim
