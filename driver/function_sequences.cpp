#include "driver/function_sequences.h"

#include "driver/boards/ac_high_frequency_board.h"
#include "driver/boards/ac_synthesiser_board.h"
#include "driver/boards/bnc_time_cl_boards.h"
#include "driver/boards/current_boards.h"
#include "driver/boards/high_voltage_board.h"
#include "driver/boards/matrix_board.h"
#include "driver/boards/resistance_board.h"
#include "driver/boards/terminal_relay_board.h"
#include "driver/boards/voltage_source_board.h"
#include "driver/error_codes.h"
#include "driver/pauses.h"

namespace driver {
namespace {

constexpr uint8_t kTermTimeMarker = 7;
constexpr uint8_t kTermDmmHigh = 9, kTermDmmLow = 5;

// The first failure of a run of operations, all of which run.
class FirstFailure {
 public:
  void add(uint8_t r) {
    if (result_ == kErrNone) result_ = r;
  }
  uint8_t result() const { return result_; }

 private:
  uint8_t result_ = kErrNone;
};

void followAcFrequency() {
  VSrcSetACFreq(ACGetFrequency());
}

}  // namespace

uint8_t RunSelectionSequence(uint8_t t, uint8_t f) {
  FirstFailure r;
  switch (f) {
    case 1:
    case 2:
    case 21:
    case 23:
    case 29:
      VSrcSetACFreq(0);
      break;
    case 3:
    case 22:
      r.add(ACSetFunction(3));
      SleepMs(50);
      VSrcSetACFreq(0);
      break;
    case 4:
    case 5:
    case 6:
      r.add(ACSetFunction(f));
      SleepMs(50);
      followAcFrequency();
      break;
    case 7:
    case 27:
      r.add(MatSetFunction(t, f));
      SleepMs(100);
      VSrcSetACFreq(0);
      break;
    case 8:
    case 9:
      r.add(HISelectAC(false));
      SleepMs(100);
      VSrcSetACFreq(0);
      break;
    case 10:
      r.add(MatSetFunction(t, 10));
      SleepMs(100);
      r.add(ACSetFunction(10));
      SleepMs(50);
      followAcFrequency();
      break;
    case 11:
    case 12:
      r.add(HISelectAC(true));
      SleepMs(100);
      r.add(ACSetFunction(f));
      SleepMs(100);
      followAcFrequency();
      break;
    case 13:
    case 14:
    case 15:
    case 17:
    case 18:
      r.add(MatSetFunction(t, f));
      SleepMs(100);
      break;
    case 16:
    case 28:
      r.add(MatSetFunction(t, 16));
      SleepMs(100);
      break;
    case 25:
      r.add(TermConnectDMM(t));
      break;
    case 26:
      r.add(TermConnectDMMCurrent());
      break;
    default:  // 19, 20, 24, 30, 31, 32: nothing to route
      break;
  }
  return r.result();
}

uint8_t RunReleaseSequence(uint8_t t, uint8_t f) {
  switch (f) {
    case 1:
    case 2:
    case 29:
      VSrcDisconnect();
      SleepMs(100);
      TermDisconnectTerminal(t);
      SleepMs(50);
      return TermSetAttenuation(0);
    case 3:
    case 6: {
      VSrcDisconnect();
      SleepMs(1000);
      TermDisconnectTerminal(t);
      SleepMs(100);
      HVDisconnect();
      SleepMs(50);
      const uint8_t r = ACDisconnect();
      SleepMs(50);
      return r;
    }
    case 4:
    case 5:
      VSrcDisconnect();
      SleepMs(100);
      TermDisconnectTerminal(t);
      SleepMs(50);
      ACDisconnect();
      SleepMs(50);
      return TermSetAttenuation(0);
    case 7: {
      VSrcDisconnect();
      SleepMs(100);
      TermDisconnectTerminal(t);
      SleepMs(100);
      IDisconnect();
      SleepMs(100);
      const uint8_t r = MatDisconnectTerminal(t);
      SleepMs(100);
      return r;
    }
    case 8:
    case 9: {
      VSrcDisconnect();
      SleepMs(500);
      TermDisconnectTerminal(t);
      SleepMs(100);
      const uint8_t r = HIDisconnect();
      SleepMs(100);
      return r;
    }
    case 10: {
      VSrcDisconnect();
      SleepMs(100);
      TermDisconnectTerminal(t);
      SleepMs(100);
      ACDisconnect();
      SleepMs(50);
      IDisconnect();
      SleepMs(100);
      const uint8_t r = MatDisconnectTerminal(t);
      SleepMs(100);
      return r;
    }
    case 11:
    case 12: {
      VSrcDisconnect();
      SleepMs(500);
      TermDisconnectTerminal(t);
      SleepMs(100);
      HIDisconnect();
      SleepMs(100);
      const uint8_t r = ACDisconnect();
      SleepMs(50);
      return r;
    }
    case 13:
    case 14:
    case 15:
    case 16:
    case 28:
    case 17:
    case 18: {
      TermDisconnectTerminal(t);
      SleepMs(100);
      if (f == 17 || f == 18)
        CLDisconnect();
      else
        ResDisconnect();
      SleepMs(100);
      const uint8_t r = MatDisconnectTerminal(t);
      SleepMs(100);
      return r;
    }
    case 19:
    case 20:
    case 30:
    case 31: {
      TermDisconnectTerminal(t);
      SleepMs(100);
      const uint8_t r = t == kTermTimeMarker ? TimeStop() : MatStopFrequency();
      SleepMs(150);
      return r;
    }
    case 21:
    case 23: {
      TermDisconnectTerminal(kTermTimeMarker);
      SleepMs(100);
      VSrcDisconnect();
      SleepMs(100);
      const uint8_t r = TimeStop();
      SleepMs(100);
      return r;
    }
    case 22: {
      TermDisconnectTerminal(kTermTimeMarker);
      SleepMs(100);
      VSrcDisconnect();
      SleepMs(1000);
      TimeStop();
      SleepMs(100);
      HVDisconnect();
      SleepMs(50);
      const uint8_t r = ACDisconnect();
      SleepMs(50);
      return r;
    }
    case 24:
      return kErrNone;
    case 25:
    case 26:
      TermDisconnectTerminal(kTermDmmHigh);
      return TermDisconnectTerminal(kTermDmmLow);
    case 27: {
      VSrcDisconnect();
      SleepMs(100);
      TermDisconnectTerminal(t);
      SleepMs(50);
      const uint8_t r = MatDisconnectTerminal(t);
      SleepMs(100);
      return r;
    }
    case 32:
      VSrcDisconnect();
      SleepMs(100);
      return ACHiFreqDisconnect();
    default:
      return kErrInvalidFunction;
  }
}

}  // namespace driver
