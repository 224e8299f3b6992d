// The boards of the oscilloscope-calibration and reactance outputs:
//
// The time-marker board ("SCOPE100", base 216) makes the 100 MHz-class frequency and period
// outputs, with a duty cycle, and carries the amplitude paths of the Amplitude BNC socket.
//
//   operation            command  parameters / results
//   TimeStop             48       -
//   TimeSetFrequency     0        EncodeDecFloat(frequency): exponent, mantissa x3
//   TimeGetFrequency     1        results: exponent, mantissa x3 (DecodeDecFloat)
//   TimeSetCount         16       duty-cycle code, 3 bytes, most significant first
//   TimeGetCount         17       results: duty-cycle code, 3 bytes, most significant first
//   amplitude paths      80       direct (22 range 1)
//                        81       times two (21 and 23, range 2)
//                        82       times 25 attenuated (21 and 23, range 1)
//   coupling             96 DC, 97 AC
//
// The BNC board (base 200) is known by its place only: nothing gives it an address, so it is
// never present and nothing is ever sent to it. Its amplitude operations keep their BNC names
// and traces but reach the time-marker board, which carries those paths.
//
// The capacitance/inductance board ("C&L", base 128) switches one standard capacitor or
// inductor to the terminals: the nearest standard above the request, reported as its nominal
// value plus a stored correction.
//
//   operation            command  parameter 1
//   CLDisconnect         48       -
//   capacitance          0        the standard's board code (0, 16, .. 96)
//   inductance           16       the standard's board code (0, 16, .. 176)
//
// None of the three boards has status flags of its own.
#pragma once

#include <array>
#include <cstdint>

#include "driver/boards/board_routines.h"

namespace driver {

// The largest duty-cycle code the board takes: three bytes.
inline constexpr uint32_t kTimeCountMax = 16'777'215;

class TimeMarkerBoard {
 public:
  explicit TimeMarkerBoard(BoardPort& port) : board_(port, BoardId::Scope100, kSettleMs) {}

  BoardAccess& access() { return board_; }

  uint8_t TimeSetBaseAddress();
  uint8_t TimeGetInfo(BoardInfo& info) const;
  // Always 0: stopping is what every shutdown and release relies on, failed or not.
  uint8_t TimeStop();
  // Frequency (30, value in Hz) or period (31, value in s, made as the standard frequency the
  // period table gives); `actual` is what the board reports back, as a frequency or a period.
  // Other functions give 16, a value that is not finite 2; both send nothing.
  uint8_t TimeSetFreqOrPeriod(uint8_t function, double value, double& actual);
  uint8_t TimeSetFrequency(double hz);
  // `hz` is 0 when nothing was read (board absent or the read failed).
  uint8_t TimeGetFrequency(double& hz);
  // Codes above three bytes are refused with 2.
  uint8_t TimeSetCount(uint32_t count);
  // `count` is 0 when nothing was read.
  uint8_t TimeGetCount(uint32_t& count);

 private:
  static constexpr uint32_t kSettleMs = 50;

  BoardAccess board_;
};

class BncBoard {
 public:
  // `amplitudePaths` is the time-marker board's access: every command and every "if present"
  // of the amplitude operations is the time-marker board's.
  BncBoard(BoardPort& port, BoardAccess& amplitudePaths)
      : board_(port, BoardId::BNC, 0), paths_(amplitudePaths) {}

  BoardAccess& access() { return board_; }

  uint8_t BNCCheckStatus();
  uint8_t BNCDisconnect();
  // 21, 22, 23, 30 or 31 (else 2); the coupling is forgotten.
  uint8_t BNCSetFunction(uint8_t function);
  // The amplitude path of the chosen function and range (none: 10), then AC coupling.
  uint8_t BNCSetRange(uint8_t range);
  // 3 DC or 4 AC (else 2), for the amplitude functions only (else 10).
  uint8_t BNCSetCoupling(uint8_t coupling);
  // 0 until a range or a coupling was set since the function was chosen.
  uint8_t BNCGetCoupling() const { return coupling_; }

 private:
  static constexpr uint32_t kSettleMs = 50;

  bool amplitudeChosen() const;

  BoardAccess board_;
  BoardAccess& paths_;
  uint8_t function_ = 0;
  uint8_t coupling_ = 0;
};

class ClBoard {
 public:
  static constexpr uint8_t kCapCorrections = 7;
  static constexpr uint8_t kIndCorrections = 12;

  explicit ClBoard(BoardPort& port) : board_(port, BoardId::CL, kSettleMs) {}

  BoardAccess& access() { return board_; }

  uint8_t CLSetBaseAddress();
  uint8_t CLGetInfo(BoardInfo& info) const;
  uint8_t CLCheckStatus();
  uint8_t CLDisconnect();
  // Capacitance (17, farads) or inductance (18, henries): the nearest standard above the
  // request; `actual` is its nominal value, plus its correction when `useCal` is set. Other
  // functions give 12, a value beyond the largest standard 23, one that is not finite 2; none
  // of them sends anything or changes `actual`.
  uint8_t CLSetOutput(uint8_t function, double value, double& actual, bool useCal);
  // Index beyond the standards, or a value that is not finite: 2, and nothing is stored.
  uint8_t CLSetCapCorrection(uint8_t index, double value);
  uint8_t CLSetIndCorrection(uint8_t index, double value);
  double capCorrection(uint8_t index) const { return index < kCapCorrections ? cap_[index] : 0; }
  double indCorrection(uint8_t index) const { return index < kIndCorrections ? ind_[index] : 0; }

 private:
  static constexpr uint32_t kSettleMs = 50;

  BoardAccess board_;
  std::array<double, kCapCorrections> cap_{};
  std::array<double, kIndCorrections> ind_{};
};

}  // namespace driver
