// The boards on the unit's internal bus: where each sits, how it is named and identified.
//
//   board                         tag         ident  inst  base        check ident
//   Terminal relay                "TERM"      131    1     184 (0xB8)  yes
//   Matrix                        "MAT"        64    1     136 (0x88)  yes
//   Voltage source                "VOLT"      128    1     168 (0xA8)  yes
//   Resistance                    "RES"        98    1     144 (0x90)  yes
//   Current                       "CURR"      129    1     152 (0x98)  yes
//   High current                  "HI-I"      130    1     160 (0xA0)  yes
//   High voltage                  "HI-V"       73    1     192 (0xC0)  yes
//   Pelor front panel             (none)        1    1     208 (0xD0)  yes
//   Pelor time-marker             (none)      132    1     216 (0xD8)  yes
//   AC synthesiser                "AC"         71    0     176 (0xB0)  no
//   AC high frequency             "ACHIFREQ"   72    1     112 (0x70)  yes
//   Time-marker (100 MHz scope)   "SCOPE100"  132    1     216 (0xD8)  yes
//   Capacitance/inductance        "C&L"        99    1     128 (0x80)  yes
//   BNC                           (none)      never assigned   200 (0xC8)
//
// The Pelor time-marker and the time-marker are one board type at one address.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace driver {

enum class BoardId : uint8_t {
  Term,
  Mat,
  VSrc,
  Res,
  Curr,
  HiCurr,
  HV,
  PelorPanel,
  PelorTime,
  AC,
  ACHiFreq,
  Scope100,
  CL,
  BNC,
};
inline constexpr size_t kBoardCount = 14;

struct BoardRow {
  BoardId id;
  const char* tag;        // what the identity report names; "" for none
  const char* traceName;  // the board's part of its register traces ("8x8:Term-...")
  uint8_t ident;          // 0: never given an address by broadcast
  uint8_t instance;
  uint8_t base;
  bool checkIdent;  // the base-address assignment reads back the ident-check byte
  // The identity report asks the board for its firmware version; otherwise it is fixed.
  bool versionFromBoard;
  // After the safe state, the power-up reset indication is read away.
  bool clearsResetCause;
};

const BoardRow& boardRow(BoardId id);

// The boards of the About list, in its order.
inline constexpr std::array<BoardId, 11> kAboutBoards = {
    BoardId::HV,   BoardId::HiCurr,   BoardId::VSrc,     BoardId::AC,
    BoardId::Curr, BoardId::Mat,      BoardId::Term,     BoardId::Res,
    BoardId::CL,   BoardId::Scope100, BoardId::ACHiFreq,
};

}  // namespace driver
