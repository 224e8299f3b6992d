/*
 * Keeps one constant row for each board and hands it out by board id. Every board driver takes its
 * tag, trace name, ident, instance, base address and protocol flags from this one place.
 */
#include "driver/boards/board_table.h"

namespace driver {
namespace {

// clang-format off
constexpr BoardRow kBoards[kBoardCount] = {
    // id                  tag         trace         ident inst base  check  version clear
    {BoardId::Term,       "TERM",     "Term",       131,  1,   184,  true,  true,   true},
    {BoardId::Mat,        "MAT",      "Mat",         64,  1,   136,  true,  true,   true},
    {BoardId::VSrc,       "VOLT",     "VSrc",       128,  1,   168,  true,  true,   true},
    {BoardId::Res,        "RES",      "Res",         98,  1,   144,  true,  true,   true},
    {BoardId::Curr,       "CURR",     "I",          129,  1,   152,  true,  true,   true},
    {BoardId::HiCurr,     "HI-I",     "HI",         130,  1,   160,  true,  true,   true},
    {BoardId::HV,         "HI-V",     "HV",          73,  1,   192,  true,  true,   true},
    {BoardId::PelorPanel, "",         "PelorFP",      1,  1,   208,  true,  true,   true},
    {BoardId::PelorTime,  "",         "PelorTM",    132,  1,   216,  true,  true,   true},
    {BoardId::AC,         "AC",       "AC",          71,  0,   176,  false, false,  false},
    {BoardId::ACHiFreq,   "ACHIFREQ", "AC HI FREQ",  72,  1,   112,  true,  true,   true},
    {BoardId::Scope100,   "SCOPE100", "Time",       132,  1,   216,  true,  true,   true},
    {BoardId::CL,         "C&L",      "CL",          99,  1,   128,  true,  true,   true},
    {BoardId::BNC,        "",         "BNC",          0,  0,   200,  false, true,   false},
};
// clang-format on

}  // namespace

// The row is found by its position, not by a search. kBoards lists its rows in the enum's order,
// so BoardId::Res (value 3) picks the fourth row, with base 144. To add a board, add an enumerator
// and a row at the same position and raise kBoardCount. An id at or beyond kBoardCount has no row.
const BoardRow& boardRow(BoardId id) {
  return kBoards[static_cast<size_t>(id)];
}

}  // namespace driver
