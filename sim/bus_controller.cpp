#include "sim/bus_controller.h"

#include "sim/frame_checksum.h"

namespace sim {

namespace {

enum Status : uint8_t {
  kStatusOk = 0,
  kStatusInvalidChecksum = 3,
  kStatusTimeout = 4,
  kStatusUnknownCommand = 5,
};

constexpr char kServiceRequestByte = 0x41;

// The firmware answers a link check with the byte it was sent plus this value. The simulator keeps
// its own copy so that a wrong value on the host side shows up as a failed check, not a shared one.
constexpr uint8_t kLinkCheckEchoAddend = 0x35;

// A frame whose bytes stop coming for longer than this is abandoned.
constexpr int64_t kFrameTimeoutUs = 20'000;

// Bits per character on an 8N1 line when the port's own settings are not known.
constexpr int64_t kBitsPerCharacter = 10;

struct CommandRow {
  uint8_t command;
  uint8_t paramCount;
};

// Every command the controller understands and the number of parameter bytes that follow it.
constexpr CommandRow kCommands[] = {
    {0x21, 0},  // CommsReset
    {0x22, 1},  // CommsCheck: ByteOut
    {0x23, 1},  // LLSetBusTimings: Code
    {0x24, 0},  // EnableLEDs on
    {0x25, 0},  // EnableLEDs off
    {0x26, 1},  // BusSet12VSwitchable: 1 for 12 V
    {0x27, 1},  // SPIConfigure: Config
    {0x28, 0},  // SPIReset
    {0x29, 4},  // SPISend: Addr, NumBits, Data, End
    {0x2A, 3},  // SPIReceive: Addr, NumBits, Start
    {0x2B, 1},  // SPISetAddress: Addr
    {0x2C, 1},  // SPISetDataOut: Data
    {0x2D, 0},  // SPIGetDataIn
    {0x2E, 1},  // SPISetClock: Active
    {0x2F, 1},  // SPISetLatch: Active
    {0x30, 2},  // BusWriteByte: Addr, Data
    {0x31, 1},  // BusReadByte: Addr
    {0x32, 0},  // BusReadModuleSRQ
    {0x33, 0},  // BusResetModules
    {0x34, 0},  // LLStrobe
    {0x35, 2},  // LLSetControlLines: Mask, Settings
    {0x36, 1},  // LLSetDataLines: Value
    {0x37, 1},  // LLSetAddressLines: Value
};

uint8_t byteAt(std::string_view bytes, size_t i) {
  return static_cast<uint8_t>(bytes[i]);
}

}  // namespace

BusController::BusController(platform::Clock& clock) : clock_(clock) {}

// ---- transport ------------------------------------------------------------------------------

void BusController::attached(platform::LoopbackWire& wire,
                             const platform::SerialSettings& settings) {
  SerialDevice::attached(wire, settings);
  linkSettings_ = settings;
  baud_ = settings.baud;
  pending_.clear();
}

void BusController::detached() {
  SerialDevice::detached();
  pending_.clear();
}

void BusController::receivedFromHost(std::string_view bytes) {
  for (char byte : bytes) {
    const int64_t now = clock_.nowUs();
    if (!pending_.empty() && now - pendingSinceUs_ > kFrameTimeoutUs) {
      pending_.clear();
      reply(std::string(1, static_cast<char>(kStatusTimeout)));
      checkServiceRequestLine();
    }
    if (pending_.empty()) pendingSinceUs_ = now;
    pending_.push_back(byte);

    const int params = paramCount(byteAt(pending_, 0));
    if (params < 0) {
      // Without a known length nothing after the bad byte can be framed: drop the chunk.
      pending_.clear();
      reply(std::string(1, static_cast<char>(kStatusUnknownCommand)));
      checkServiceRequestLine();
      return;
    }
    if (pending_.size() == static_cast<size_t>(params) + 2) {
      std::string frame;
      frame.swap(pending_);
      handleFrame(frame);
      checkServiceRequestLine();
    }
  }
}

int BusController::paramCount(uint8_t command) const {
  for (const CommandRow& row : kCommands) {
    if (row.command == command) return row.paramCount;
  }
  return -1;
}

// ---- frames and commands --------------------------------------------------------------------

void BusController::handleFrame(const std::string& frame) {
  frames_.add(frame);
  if (log_) log_(formatFrame(frame));

  const std::string_view body(frame.data(), frame.size() - 1);
  if (frameChecksum(body) != byteAt(frame, frame.size() - 1)) {
    reply(std::string(1, static_cast<char>(kStatusInvalidChecksum)));
    return;
  }
  const int data = execute(body);
  std::string answer(1, static_cast<char>(kStatusOk));
  if (data >= 0) answer.push_back(static_cast<char>(data));
  reply(withChecksum(answer));
}

int BusController::execute(std::string_view frame) {
  auto p = [&](size_t k) { return byteAt(frame, k); };
  switch (p(0)) {
    case 0x21:
      pending_.clear();
      return -1;
    case 0x22: {
      auto echo = static_cast<uint8_t>(p(1) + kLinkCheckEchoAddend);
      if (echoesBeforeSpoil_ > 0) {
        --echoesBeforeSpoil_;
      } else if (spoiledEchoes_ > 0) {
        --spoiledEchoes_;
        ++echo;
      }
      return echo;
    }
    case 0x23:
      busTiming_ = p(1);
      return -1;
    case 0x24:
      ledsOn_ = true;
      return -1;
    case 0x25:
      ledsOn_ = false;
      return -1;
    case 0x26:
      switchable12V_ = p(1) == 1;
      return -1;
    case 0x27:
      spiConfig_ = p(1);
      return -1;
    case 0x28:
      // The channel's lines and data go back to rest; its configuration stays.
      spiAddress_ = spiDataOut_ = spiLastSent_ = 0;
      spiClock_ = spiLatch_ = false;
      return -1;
    case 0x29:
      spiAddress_ = p(1);
      spiLastSent_ = spiDataOut_ = p(3);
      return -1;
    case 0x2A:
      // The peripheral is modelled as a loop-back: it returns what was last shifted out.
      spiAddress_ = p(1);
      return spiLastSent_;
    case 0x2B:
      spiAddress_ = p(1);
      return -1;
    case 0x2C:
      spiDataOut_ = p(1);
      return -1;
    case 0x2D:
      return spiDataOut_;
    case 0x2E:
      spiClock_ = p(1) != 0;
      return -1;
    case 0x2F:
      spiLatch_ = p(1) != 0;
      return -1;
    case 0x30:
      bus_.write(p(1), p(2));
      return -1;
    case 0x31:
      return bus_.read(p(1));
    case 0x32:
      // The request line is active low.
      return bus_.serviceRequestActive() ? 0 : 1;
    case 0x33:
      ++moduleResets_;
      bus_.resetModules();
      return -1;
    case 0x34:
      ++strobes_;
      return -1;
    case 0x35:
      controlLines_ = static_cast<uint8_t>((controlLines_ & ~p(1)) | (p(2) & p(1)));
      return -1;
    case 0x36:
      dataLines_ = p(1);
      return -1;
    case 0x37:
      addressLines_ = p(1);
      return -1;
  }
  return -1;  // unreachable: unknown commands never make a frame
}

std::string BusController::formatFrame(std::string_view frame) {
  std::string line;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (i) line += ',';
    line += std::to_string(byteAt(frame, i));
  }
  return line;
}

// ---- replies --------------------------------------------------------------------------------

void BusController::reply(std::string bytes) {
  if (cut_) return;
  if (dropReplies_ > 0) {
    --dropReplies_;
    return;
  }
  if (corruptReplies_ > 0) {
    --corruptReplies_;
    // An error status travels alone and has no checksum to spoil.
    if (bytes.size() >= 2) bytes.back() = static_cast<char>(byteAt(bytes, bytes.size() - 1) + 1);
  }
  int64_t delayUs = 0;
  if (delayedReplies_ > 0) {
    --delayedReplies_;
    delayUs = replyDelayUs_;
  }
  if (noiseReplies_ > 0) {
    --noiseReplies_;
    bytes = noiseBefore_ + bytes + noiseAfter_;
  }
  emit(bytes, delayUs);
}

void BusController::emit(std::string_view bytes, int64_t delayUs) {
  if (cut_ || bytes.empty()) return;
  if (wireTiming_) delayUs += wireTimeUs(bytes.size());
  sendToHost(bytes, delayUs);
}

int64_t BusController::wireTimeUs(size_t byteCount) const {
  const auto count = static_cast<int64_t>(byteCount);
  if (linkSettings_ && linkSettings_->baud == baud_) {
    return count * linkSettings_->characterTimeUs();
  }
  if (baud_ <= 0) return 0;
  return count * kBitsPerCharacter * 1'000'000 / baud_;
}

// ---- service request and faults -------------------------------------------------------------

void BusController::checkServiceRequestLine() {
  const bool active = bus_.serviceRequestActive();
  if (active && !srqLine_) emit(std::string_view(&kServiceRequestByte, 1), 0);
  srqLine_ = active;
}

void BusController::sendServiceRequest(int64_t delayUs) {
  emit(std::string_view(&kServiceRequestByte, 1), delayUs);
}

void BusController::raiseSerialError(int event, int64_t delayUs) {
  if (wire()) wire()->raiseEvent(event, delayUs);
}

void BusController::vanish() {
  pending_.clear();
  vanishFromHost();
}

}  // namespace sim
