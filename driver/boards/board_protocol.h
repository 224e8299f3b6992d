// The register protocol by which the driver commands a board. Each board holds eight byte
// registers from its base address B (a multiple of 8):
//
//   address   direction  meaning
//   B+0       write      command register: writing the command number starts the command
//   B+1..B+4  write      parameter registers 1..4, written before the command
//   B+1..B+4  read       result registers 1..4, read once the board is no longer busy
//   B+5       read       reset cause: 112 ('p') after the board restarted on its own; the
//                        read clears the indication
//   B+6       read       ident check: 202 (0xCA) when a board answers at B
//   B+7       read       status: bit 5 (0x20) busy, bit 6 (0x40) reset since B+5 was read,
//                        bits 0..4 the board's own flags
//
//   253 (0xFD) broadcast command, 254 (0xFE) broadcast parameter 1, 255 (0xFF) parameter 2.
//   Broadcast 251 (0xFB) assigns a base address: parameter 1 the board's ident, parameter 2
//   instance x 32 + base / 8.
//
// Every access goes through the port's failure-counting bus access; waits yield to the host and
// pause with the port's traced pause; retry loops are timed on the seconds-since-midnight clock.
#pragma once

#include <array>
#include <cstdint>

#include "driver/boards/board_port.h"

namespace driver {

enum BoardRegister : uint8_t {
  kRegCommand = 0,
  kRegParam1 = 1,
  kRegResetCause = 5,
  kRegIdentCheck = 6,
  kRegStatus = 7,
};
enum BroadcastRegister : uint8_t {
  kRegBroadcastCommand = 253,
  kRegBroadcastParam1 = 254,
  kRegBroadcastParam2 = 255,
};

inline constexpr uint8_t kIdentCheckAnswer = 202;
inline constexpr uint8_t kResetCauseRestarted = 112;
inline constexpr uint8_t kStatusBusy = 0x20;
inline constexpr uint8_t kStatusReset = 0x40;
inline constexpr uint8_t kBroadcastSetBaseAddress = 251;
inline constexpr uint8_t kCommandIdentity = 192;

using BoardBytes = std::array<uint8_t, 4>;

// Parameter 2 of the base-address broadcast: instance in bits 5..7, base / 8 in bits 0..4.
uint8_t BaseAddressParameter(uint8_t instance, uint8_t base);

// Writes the first `count` (0..4) parameters, then the command; retried for up to 3 seconds.
uint8_t BoardSendCommand(BoardPort& port, uint8_t base, uint8_t command, uint8_t count,
                         const BoardBytes& params);
uint8_t BoardSendCommand(BoardPort& port, uint8_t base, uint8_t command);
// Waits up to 10 seconds for the busy bit to clear; a board that stays busy is not reported.
uint8_t BoardWaitReady(BoardPort& port, uint8_t base);
// Waits ready, then reads `count` (1..4) results; retried for up to 3 seconds.
uint8_t BoardReadResults(BoardPort& port, uint8_t base, uint8_t count, BoardBytes& results);
uint8_t BoardReadStatus(BoardPort& port, uint8_t base, uint8_t& status);
uint8_t BoardReadResetCause(BoardPort& port, uint8_t base, uint8_t& cause);
// Up to three looks at the ident-check register; true when it read `expected`.
bool BoardCheckIdent(BoardPort& port, uint8_t base, uint8_t expected);
uint8_t BoardBroadcast(BoardPort& port, uint8_t command, uint8_t count, uint8_t param1,
                       uint8_t param2);
// Gives the board of `ident` and `instance` its base address, retried for up to a second (one
// attempt in test mode): 0, 9, or 17 when `check` is set and nothing answers 202 at B+6.
uint8_t BoardSetBaseAddress(BoardPort& port, uint8_t ident, uint8_t instance, uint8_t base,
                            bool check);

}  // namespace driver
