// The voltage source board ("VOLT", base 168): the precision DAC behind every voltage of the
// unit and the control voltage of the current, high-voltage and amplitude paths.
//
//   command  parameters                                   results
//   0        DAC code p1..p4, MSB first (calibrated)      -
//   1        DAC code p1..p4, MSB first (uncalibrated)    -
//   8        polarity: 0 positive, 1 negative             -
//   9        board range code                             -
//   25       frequency high, low, unit (0 Hz, 1 kHz)      -
//   114      -                                            module temperature, sign-magnitude
//   115      -                                            shunt temperature, sign-magnitude
//   192      identity (shared)                            -, major, minor, revision
//
// Calibration (voltage_source_calibration.cpp); SM16 sign-magnitude, U16 unsigned, high first:
//
//   command       parameters                              results
//   2 / 12        ladder 0..63, DAC high, low / -         - / ladder, DAC high, low
//   14            -                                       the board range in force
//   16 / 17       enter-calibration guard / -             -
//   18            factor switch: 1 on, 0 off              -
//   24            reset-all guard                         -
//   27 / 28       factor subset / -                       - / factor subset
//   32..35        a range factor of the polarity in force (SM16)
//   37 / 38       index 0..9, a point factor (U16 / SM16)
//   44 / 45       factor set / factor kind of the range in force
//   48, 50, 56    offset factors (SM16); 53: index 0..5, factor (SM16)
//   64..67, 69, 70, 76, 77, 80, 82, 85, 88: the reads of the factors, two results (76 and 77 one)
//   97 / 96       - / the byte 97 gave                    a byte / -
//   98            index 0..14, factor (U16)               -
//   99 / 100      index 0..14, point 0..3, factor (U16 / SM16)
//   106 / 107, 108  index / index, point                  the factor of 98 / 99, 100
//
//   255, 255 marks an unset entry of 37, 98 and 99; the driver shows it as -1.
//   status bit 1 (0x02): output error (42); bit 3 (0x08): calibration factors in use; bit 4
//   (0x10): calibration factors not initialised (68, reported at the end of start-up).
//   Temperatures are in tenths of a degree.
//
// The DAC code is value x scale x 1 000 000 for the board range last chosen, limited per range;
// bipolar ranges carry the sign through the polarity, unipolar ones always run positive. Every
// command is skipped, and counts as done, while the board is absent; the board switches no
// relays, so nothing here touches the switchable supply.
#pragma once

#include <cstdint>
#include <string>

#include "driver/boards/board_routines.h"

namespace driver {

// How one board range turns a value into a DAC code.
struct VSrcScaling {
  double scale = 0;  // 0: the code is always 0
  double limit = 11'100'000;
  bool bipolar = false;
};

// The board range for a function and range code (1..4), or 0 when there is none.
uint8_t VSrcBoardRange(uint8_t function, uint8_t range);
VSrcScaling vsrcScalingFor(uint8_t boardRange, bool use300V, bool hvVersionFlag);

// The source, and what it keeps: the board range last chosen and the high-voltage firmware flag
// that halves the top high-voltage scale.
class VoltageSourceBoard {
 public:
  explicit VoltageSourceBoard(BoardPort& port) : board_(port, BoardId::VSrc, 0) {}

  BoardAccess& access() { return board_; }
  // The board range code of the last VSrcSetRange (0 none), which scales every output.
  uint8_t range() const { return range_; }
  // False when the high-voltage board runs firmware older than version 3, whose top
  // high-voltage range takes half the control voltage.
  bool hvVersionFlag() const { return hvVersionFlag_; }
  void setHvVersionFlag(bool flag) { hvVersionFlag_ = flag; }

  // True when the board range last chosen produces `value` without limiting its code: the
  // value's code, rounded as it is sent, is within the range's limit.
  bool vsrcReaches(double value) const;
  uint8_t VSrcSetBaseAddress();
  uint8_t VSrcGetInfo(BoardInfo& info) const;
  // 0, 9, 52, 53 or 42 (output error).
  uint8_t VSrcCheckStatus();
  // 0, 9 or 68 when the calibration factors were never initialised.
  uint8_t VSrcCheckCalFactors();
  // Output 0 with positive polarity: the board's safe state.
  uint8_t VSrcDisconnect();
  // 20 for a range outside 1..4 or one the function does not have.
  uint8_t VSrcSetRange(uint8_t function, uint8_t terminal, uint8_t range);
  // `actual` is what the code gives back on the present range; it is left alone on failure.
  // A value that is not a number gives 2.
  uint8_t VSrcSetOutput(double value, double& actual, bool useCal);
  // 2 for a frequency that is not a number or is too large to count.
  uint8_t VSrcSetACFreq(double hz);
  uint8_t VSrcSetPolarity(bool positive);
  // Source 0 the module, 1 the shunt; any other gives 2.
  uint8_t VSrcGetTemperature(uint8_t source, double& degC);

  // ---- calibration (voltage_source_calibration.cpp) -------------------------------------------
  uint8_t VSrcEnterCalMode();
  uint8_t VSrcLeaveCalMode();
  // One factor, addressed by p1..p4 (the board's factor map). A factor that does not fit its
  // encoding, an address the board does not have, or a value that is not a finite number gives
  // 2 with nothing sent; a p1 above 2 names nothing and gives 0. -1 is the unset marker of the
  // entries that have one. `firstAfterSelect` asks for the board's table exchange before a
  // p1 2 access. The calibration function is the caller's; the board does not need it.
  uint8_t VSrcCalSetFactor(uint8_t function, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                           double value, bool firstAfterSelect);
  // As the write; `value` is left alone unless the read succeeds.
  uint8_t VSrcCalGetFactor(uint8_t function, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                           double& value, bool firstAfterSelect);
  // Every range's factor tables set to unset (and, unless `keepExisting`, every factor reset
  // first); the board's range is restored afterwards. The first failure stops all traffic and
  // is the result.
  uint8_t VSrcCalClearFactors(uint8_t function, bool keepExisting);
  // 2 for a ladder of 64 or more, or a DAC outside 0..65535.
  uint8_t VSrcSetDACLevel(uint8_t ladder, int32_t dac);
  uint8_t VSrcGetDACLevel(uint8_t& ladder, int32_t& dac);
  uint8_t VSrcSetCalFactorSubset(uint8_t subset);
  uint8_t VSrcGetCalFactorSubset(uint8_t& subset);

 private:
  // The table exchange that a p1 2 factor access needs first after a new selection.
  uint8_t exchangeTableHandle();
  VSrcScaling scaling() const;
  void trace(const std::string& method, const std::string& params) const;

  // The source switches no relays of its own, so nothing waits for contacts to settle.
  BoardAccess board_;
  uint8_t range_ = 0;
  bool hvVersionFlag_ = true;
};

}  // namespace driver
