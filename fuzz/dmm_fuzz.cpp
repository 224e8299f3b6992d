// The multimeter control against a meter that answers every line with whatever the input says:
// any bytes (at once, late, in pieces, without their line feed), a serial error event, nothing,
// or a meter that goes away. Calls are the control's members with codes and doubles from the
// input, in both read rules and with any CommTimeout. Every call must end with a result code
// after at most its timeouts, on virtual time.
//
//   input   flags byte (bit 0 LineFeedTerminated), CommTimeout (2 bytes), then repeated: op
//           byte and its arguments; each line the control sends takes one answer: kind byte
//           (0 bytes, 1 pieces, 2 event, 3 silence, 4 a reading, 5 the meter goes away)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "automation/site.h"
#include "automation/typed_call.h"
#include "dmm/dmm_control.h"
#include "fuzz/fuzz_input.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/loopback_port.h"
#include "platform/port_directory.h"
#include "platform/prompts.h"

namespace {

constexpr int kEvents[] = {platform::kEvBreak,  platform::kEvFrame,    platform::kEvOverrun,
                           platform::kEvRxOver, platform::kEvRxParity, platform::kEvTxFull,
                           platform::kEvDcb,    platform::kEvDsrChange};

int64_t delayUs(fuzz::FuzzInput& in) {
  return int64_t{in.byte()} * 2000;
}

class FuzzMeter : public platform::LoopbackDevice {
 public:
  void attached(platform::LoopbackWire& wire, const platform::SerialSettings&) override {
    wire_ = &wire;
  }
  void detached() override { wire_ = nullptr; }
  void receivedFromHost(std::string_view bytes) override {
    for (char c : bytes)
      if (c == '\n' && in && wire_) answer(*in);
  }

  fuzz::FuzzInput* in = nullptr;

 private:
  void answer(fuzz::FuzzInput& input) {
    switch (input.pick(6)) {
      case 0: {
        const std::string bytes = input.text();
        wire_->sendToHost(bytes, delayUs(input));
        break;
      }
      case 1:
        for (int piece = 0; piece < 2; ++piece) {
          const std::string bytes = input.bytes(input.byte() % 16);
          wire_->sendToHost(bytes, delayUs(input));
        }
        break;
      case 2: {
        const int event = kEvents[input.pick(std::size(kEvents))];
        wire_->raiseEvent(event, delayUs(input));
        break;
      }
      case 3:
        break;
      case 4:
        wire_->sendToHost("+1.23450000E+00\r\n", delayUs(input));
        break;
      case 5:
        wire_->vanish();
        break;
    }
  }

  platform::LoopbackWire* wire_ = nullptr;
};

struct World {
  World() { ports.routeToLoopback(1, meter); }
  platform::VirtualClock clock;
  platform::PollLoop loop{clock};
  platform::PortDirectory ports;
  platform::HeadlessPrompts prompts;
  automation::BasicSite site{loop, ports, prompts};
  FuzzMeter meter;
};

World& world() {
  static World* w = new World;
  return *w;
}

void runCall(dmm::DMMControl& d, fuzz::FuzzInput& in) {
  double reading = 0;
  std::string text;
  switch (in.pick(22)) {
    case 0:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispSetFunction, static_cast<int8_t>(in.byte()));
      break;
    case 1: {
      const int32_t opt = static_cast<int8_t>(in.byte());
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispSetResolution, opt, in.real());
      break;
    }
    case 2: {
      const int32_t opt = static_cast<int8_t>(in.byte());
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispSetRange, opt, in.real());
      break;
    }
    case 3:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispSetIntegrationTime, in.real());
      break;
    case 4:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispTakeReading, reading);
      break;
    case 5:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispTakeReadingDontWait);
      break;
    case 6:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispInitialiseDMM);
      break;
    case 7:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispResetDMM);
      break;
    case 8:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispClearDMMErrors);
      break;
    case 9:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispSendDataToDMM, in.text());
      break;
    case 10:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispGetDataFromDMM, text);
      break;
    case 11:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispShowMessage, in.text());
      break;
    case 12:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispCommCheck);
      break;
    case 13:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispGetDMMError, text);
      break;
    case 14: {
      const bool allow = in.flag();
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispAllowCalibration, allow, in.text());
      break;
    }
    case 15:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispStoreCalibrationMessage, in.text());
      break;
    case 16:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispPerformCalibration, in.real());
      break;
    case 17:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispRetrieveCalibrationMessage, text);
      break;
    case 18:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispSetReadingMode, static_cast<int8_t>(in.byte()));
      break;
    case 19:
      automation::callAs<dmm::DMMErrs>(d, dmm::kDispSetNull, in.flag());
      break;
    case 20: {
      // The host's loop runs for a while: an asynchronous reading may complete.
      World& w = world();
      w.loop.pumpUntil(w.clock.nowUs() + delayUs(in));
      break;
    }
    default:
      automation::callAs<std::string>(d, dmm::kDispTranslateError, in.i32());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  fuzz::FuzzInput in(data, size);
  w.prompts.shown.clear();
  w.meter.in = &in;
  {
    dmm::DMMControl d(w.site);
    d.initialize();
    d.initProperties();
    d.setLineFeedTerminated(in.flag());
    d.setCommTimeout(static_cast<int16_t>(in.u16()));
    d.setCommPort(1);
    if (automation::callAs<dmm::DMMErrs>(d, dmm::kDispCommOpen).value != dmm::DMMErr_None) {
      std::fprintf(stderr, "the loopback port does not open\n");
      std::abort();
    }
    for (int calls = 0; calls < 24 && !in.empty(); ++calls) {
      const int64_t start = w.clock.nowUs();
      runCall(d, in);
      // The longest call: a command, its pauses and a few answers each waiting out the
      // longest CommTimeout.
      if (w.clock.nowUs() - start > 600'000'000) {
        std::fprintf(stderr, "a call took %lld us of virtual time\n",
                     static_cast<long long>(w.clock.nowUs() - start));
        std::abort();
      }
    }
    automation::callAs<dmm::DMMErrs>(d, dmm::kDispCommClose);
    w.meter.in = nullptr;
  }
  w.loop.pumpUntil(w.clock.nowUs() + 1'000'000);
  return 0;
}
