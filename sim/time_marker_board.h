// The time-marker board ("SCOPE100", ident 132, instance 1): the 100 MHz-class frequency and
// time-marker output, and the amplitude paths and coupling of the Amplitude BNC socket. It takes
// its base address from the broadcast (216 in the unit).
//
//   command               params                              results              busy
//   0    set frequency    decimal float, 4 bytes              -                    3 ms
//   1    read frequency   -                                   decimal float        1 ms
//   16   set count        duty-cycle code, 3 bytes MSB first  -                    2 ms
//   17   read count       -                                   3 bytes MSB first    1 ms
//   48   stop             -                                   -                    5 ms
//   80   amplitude path   direct                              -                    10 ms
//   81                    × 2                                 -                    10 ms
//   82                    ÷ 25 attenuator                     -                    10 ms
//   96   coupling DC      -                                   -                    10 ms
//   97   coupling AC      -                                   -                    10 ms
//
// Frequencies travel as decimal floats (board_values.h). A frequency from 0 to 150 MHz starts the
// output at that frequency (0 stops it); a negative or higher one sets error code 2 and changes
// nothing. The reply gives the frequency being made (all bytes 0 while stopped): below 2^23 Hz
// with the finest negative power of ten that holds it, bit 7 of byte 1 set; above, with the
// smallest positive power of ten that brings the mantissa within 23 bits, bit 7 clear (100 MHz
// is 10^2 × 1 000 000). Stop turns the socket off: no marker output and no amplitude path; the
// coupling stays. The board's relays have a supply of their own. After power-up or a restart the
// output is stopped at 0 Hz, count 0, no amplitude path, DC coupling. No flags of its own.
#pragma once

#include <cstdint>

#include "sim/board_model.h"

namespace sim {

class TimeMarkerBoard : public BoardModel {
 public:
  static constexpr double kHighestHz = 150e6;
  enum class AmplitudePath : uint8_t { None = 0, Direct = 80, Times2 = 81, Attenuator25 = 82 };
  enum class Coupling : uint8_t { DC = 96, AC = 97 };

  TimeMarkerBoard(ModuleBus& bus, platform::Clock& clock);

  // ---- what the board puts out ----------------------------------------------------------------
  bool running() const { return running_; }
  // The frequency being made, 0 while stopped.
  double frequencyHz() const { return running_ ? frequency_ : 0.0; }
  uint32_t count() const { return count_; }
  AmplitudePath amplitudePath() const { return path_; }
  Coupling coupling() const { return coupling_; }

  // The reply layout of a frequency, as described above.
  static void encodeReply(double hz, uint8_t out[4]);

 protected:
  void powerUp() override;

 private:
  bool running_ = false;
  double frequency_ = 0;
  uint32_t count_ = 0;
  AmplitudePath path_ = AmplitudePath::None;
  Coupling coupling_ = Coupling::DC;
};

}  // namespace sim
