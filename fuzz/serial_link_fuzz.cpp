// The bus link's reply state machine against a device that answers every frame with whatever
// the input says: bytes (at once, late, or in two pieces), serial error events, the
// service-request byte, or nothing; between calls the device may also talk while the host is
// idle. Calls are bus, SPI and high-level commands of a bus control on virtual time, and a
// service-request handler that makes a call of its own. Every call must come back with a result
// code within its time limits; nothing may crash or leak.
//
//   input   repeated: a byte choosing idle talk (0 mod 4) or a call, then the call's op byte and
//           arguments; each frame the host sends takes one answer: kind byte (0 bytes, 1 two
//           pieces, 2 event, 3 silence, 4 a well-formed reply), then its fields
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "automation/site.h"
#include "automation/typed_call.h"
#include "buslink/bexa_control.h"
#include "buslink/frame.h"
#include "buslink/serial_link.h"
#include "fuzz/fuzz_input.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/loopback_port.h"
#include "platform/port_directory.h"
#include "platform/prompts.h"

namespace {

constexpr int kEvents[] = {platform::kEvBreak,
                           platform::kEvFrame,
                           platform::kEvOverrun,
                           platform::kEvRxOver,
                           platform::kEvRxParity,
                           platform::kEvTxFull,
                           platform::kEvDcb,
                           platform::kEvDsrChange,
                           0,
                           77};

// Delays up to a little over two reply-byte limits, so that late bytes land on both sides of
// each limit.
int64_t delayUs(fuzz::FuzzInput& in) {
  return int64_t{in.byte()} * 1000;
}

class FuzzDevice : public platform::LoopbackDevice {
 public:
  void attached(platform::LoopbackWire& wire, const platform::SerialSettings&) override {
    wire_ = &wire;
  }
  void detached() override { wire_ = nullptr; }
  void receivedFromHost(std::string_view) override {
    if (!in || !wire_) return;
    answer(*in);
  }

  // One answer, or bytes sent while the host is idle.
  void answer(fuzz::FuzzInput& input) {
    if (!wire_) return;
    switch (input.pick(5)) {
      case 0: {
        const std::string bytes = input.bytes(input.byte() % 6);
        wire_->sendToHost(bytes, delayUs(input));
        break;
      }
      case 1:
        for (int piece = 0; piece < 2; ++piece) {
          const std::string bytes = input.bytes(input.byte() % 4);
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
      case 4: {
        // A well-formed reply (status 0, data when the next bit says so, checksum), so that
        // the state machine gets past its first states often.
        std::string reply(1, '\0');
        if (input.flag()) reply += static_cast<char>(input.byte());
        reply += static_cast<char>(bexa::computeFrameChecksum(reply));
        wire_->sendToHost(reply, delayUs(input));
        break;
      }
    }
  }

  fuzz::FuzzInput* in = nullptr;

 private:
  platform::LoopbackWire* wire_ = nullptr;
};

struct World {
  World() { ports.routeToLoopback(1, device); }
  platform::VirtualClock clock;
  platform::PollLoop loop{clock};
  platform::PortDirectory ports;
  platform::HeadlessPrompts prompts;
  automation::BasicSite site{loop, ports, prompts};
  FuzzDevice device;
};

World& world() {
  static World* w = new World;
  return *w;
}

// The longest a call may take: every attempt's reply bytes each just inside their limit, the
// pauses between attempts, and what a handler's own call adds. Anything beyond is a hang on
// virtual time.
constexpr int64_t kCallLimitUs = 60'000'000;

// 0, the controller's own 1..5, the serial errors 11..17, link and internal failures 20..23 and
// a refused parameter 40.
bool isResultCode(uint8_t r) {
  return r <= 5 || (r >= 11 && r <= 17) || (r >= 20 && r <= 23) || r == 40;
}

uint8_t runCall(bexa::BexaControl& c, fuzz::FuzzInput& in) {
  const unsigned op = in.pick(12);
  const uint8_t a = in.byte(), b = in.byte();
  uint8_t d = 0, e = 0, f = 0, g = 0;
  bool flag = false;
  switch (op) {
    case 0:
      return automation::callAs<uint8_t>(c, bexa::kDispBusWriteByte, a, b).value;
    case 1:
      return automation::callAs<uint8_t>(c, bexa::kDispBusReadByte, a, d).value;
    case 2:
      return automation::callAs<uint8_t>(c, bexa::kDispCommsCheck, a, d).value;
    case 3:
      return automation::callAs<uint8_t>(c, bexa::kDispSPIReceive, a, b, in.flag(), d).value;
    case 4: {
      const uint8_t out = in.byte();
      return automation::callAs<uint8_t>(c, bexa::kDispSPISend, a, b, out, in.flag()).value;
    }
    case 5:
      return automation::callAs<uint8_t>(c, bexa::kDispHLRequestIdent, a, d, e, f, g).value;
    case 6:
      return automation::callAs<uint8_t>(c, bexa::kDispHLCheckPresence, a, flag).value;
    case 7:
      return automation::callAs<uint8_t>(c, bexa::kDispBusReadModuleSRQ, flag).value;
    case 8: {
      uint8_t p[5];
      for (uint8_t& x : p) x = in.byte();
      return automation::callAs<uint8_t>(c, bexa::kDispHLSendCommand, a, b, p[0], p[1], p[2], p[3],
                                         p[4])
          .value;
    }
    case 9:
      return automation::callAs<uint8_t>(c, bexa::kDispCommsReset).value;
    case 10:
      return automation::callAs<uint8_t>(c, bexa::kDispModGetStatus, a, d, e, f).value;
    default:
      return automation::callAs<uint8_t>(c, bexa::kDispSetDebugLevel, a % 6).value;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  fuzz::FuzzInput in(data, size);
  w.prompts.shown.clear();
  w.device.in = &in;

  automation::ControlPtr control(new bexa::BexaControl(w.site));
  control->initialize();
  control->initProperties();
  auto& bexa = static_cast<bexa::BexaControl&>(*control);
  int depth = 0;
  control->subscribe([&](const automation::EventInfo& ev, automation::Args&) {
    // A handler that talks on the bus from inside the notice, once.
    if (ev.name == "OnMSRQ" && depth == 0 && in.flag()) {
      ++depth;
      uint8_t data = 0;
      automation::callAs<uint8_t>(bexa, bexa::kDispBusReadByte, in.byte(), data);
      --depth;
    }
  });
  bexa.setCommPort(1);
  if (automation::callAs<uint8_t>(bexa, bexa::kDispCommsOpen).value != 0) {
    std::fprintf(stderr, "the loopback port does not open\n");
    std::abort();
  }
  for (int calls = 0; calls < 24 && !in.empty(); ++calls) {
    if (in.pick(4) == 0) {
      // The device talks while the host is idle; the host's loop runs meanwhile.
      w.device.answer(in);
      w.loop.pumpUntil(w.clock.nowUs() + delayUs(in));
      continue;
    }
    const int64_t start = w.clock.nowUs();
    const uint8_t result = runCall(bexa, in);
    if (!isResultCode(result)) {
      std::fprintf(stderr, "a call answered %d, which is no result code of the link\n", result);
      std::abort();
    }
    if (w.clock.nowUs() - start > kCallLimitUs) {
      std::fprintf(stderr, "a call took %lld us of virtual time\n",
                   static_cast<long long>(w.clock.nowUs() - start));
      std::abort();
    }
  }
  w.device.in = nullptr;
  automation::callAs<uint8_t>(bexa, bexa::kDispCommsClose);
  control.reset();
  bexa::CommsClose();
  // Whatever is still on its way belongs to this input; it must not reach the next one.
  w.loop.pumpUntil(w.clock.nowUs() + 1'000'000);
  return 0;
}
