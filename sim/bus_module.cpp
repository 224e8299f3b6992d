#include "sim/bus_module.h"

namespace sim {

namespace {

enum Offset : uint8_t {
  kCommand = 0,
  kChecksum = 0,
  kErrorCode = 5,
  kPresence = 6,
  kStatus = 7,
};

constexpr uint8_t kPresenceByte = 0xCA;
constexpr uint8_t kStatusBusy = 0x20;
constexpr uint8_t kStatusRestarted = 0x40;
constexpr uint8_t kStatusNotInitialised = 0x80;
constexpr uint8_t kOwnFlags = 0x1F;

constexpr uint8_t kErrorRestarted = 112;  // 'p'
constexpr uint8_t kErrorUnknownCommand = 1;

constexpr uint8_t kCmdIdentity = 0xC0;
constexpr uint8_t kCmdInstance = 0xC1;
constexpr uint8_t kBroadcastSetBase = 0xFB;
constexpr uint8_t kBroadcastForgetBase = 0xFA;

constexpr uint8_t kHighestBase = 240;

bool validBase(uint8_t base) {
  return base % 8 == 0 && base <= kHighestBase;
}

}  // namespace

BusModule::BusModule(ModuleBus& bus, platform::Clock& clock, Identity id)
    : bus_(bus), clock_(clock), id_(id) {
  bus_.addListener(this);
  // Switched on like after power-up: the restart shows until the host reads B+5.
  resetSeen_ = true;
  errorCode_ = kErrorRestarted;
}

BusModule::~BusModule() {
  if (base_ && bus_.deviceAt(*base_) == this) bus_.attach(*base_, nullptr);
  bus_.removeListener(this);
}

void BusModule::attachAt(std::optional<uint8_t> base) {
  if (base_ && bus_.deviceAt(*base_) == this) bus_.attach(*base_, nullptr);
  base_ = base && validBase(*base) ? base : std::nullopt;
  if (base_ && !absent_) bus_.attach(*base_, this);
}

void BusModule::placeAt(uint8_t base) {
  attachAt(base);
}

void BusModule::setDynamic(bool dynamic) {
  dynamic_ = dynamic;
}

void BusModule::setAbsent(bool absent) {
  absent_ = absent;
  attachAt(base_);
}

void BusModule::setSilent(bool silent) {
  silent_ = silent;
}

void BusModule::injectReset() {
  // A restart of its own keeps the base address, so the host finds the module where it was
  // and can see that it restarted.
  restart();
}

bool BusModule::busy() const {
  return stuckBusy_ || clock_.nowUs() < busyUntilUs_;
}

uint8_t BusModule::read(uint8_t offset) {
  if (silent_ || absent_) return 0;
  switch (offset) {
    case kChecksum:
      return checksumByte();
    case kErrorCode: {
      // Reading the error code clears it, and with it the restart indication.
      const uint8_t code = errorCode_;
      errorCode_ = 0;
      resetSeen_ = false;
      return code;
    }
    case kPresence:
      return kPresenceByte;
    case kStatus:
      return static_cast<uint8_t>((busy() ? kStatusBusy : 0) | (resetSeen_ ? kStatusRestarted : 0) |
                                  (initialised_ ? 0 : kStatusNotInitialised) |
                                  (statusFlags() & kOwnFlags));
    default:
      return offset < 5 ? regs_[offset] : 0;
  }
}

void BusModule::write(uint8_t offset, uint8_t value) {
  if (silent_ || absent_) return;
  if (offset >= 1 && offset <= 4) {
    regs_[offset] = value;
    return;
  }
  if (offset != kCommand) return;

  Command command{value, {regs_[1], regs_[2], regs_[3], regs_[4]}};
  commands_.add(command);
  uint8_t results[4] = {regs_[1], regs_[2], regs_[3], regs_[4]};
  int64_t busyUs = 0;
  if (value == kCmdIdentity) {
    // Identity and instance are answered at once, without keeping the module busy.
    results[0] = id_.ident;
    results[1] = id_.major;
    results[2] = id_.minor;
    results[3] = id_.rev;
  } else if (value == kCmdInstance) {
    results[0] = id_.instance;
  } else {
    if (!execute(value, command.params, results)) errorCode_ = kErrorUnknownCommand;
    busyUs = busyTimeFor(value);
  }
  for (int k = 0; k < 4; ++k) regs_[k + 1] = results[k];
  if (busyUs > 0) busyUntilUs_ = clock_.nowUs() + busyUs;
}

bool BusModule::execute(uint8_t code, const uint8_t params[4], uint8_t results[4]) {
  const CommandRow* command = row(code);
  if (!command) return false;
  command->run(params, results);
  return true;
}

int64_t BusModule::busyTimeFor(uint8_t code) const {
  const CommandRow* command = row(code);
  return command ? command->busyUs : busyTimeUs_;
}

const BusModule::CommandRow* BusModule::row(uint8_t code) const {
  for (const CommandRow& r : rows_) {
    if (r.code == code) return &r;
  }
  return nullptr;
}

void BusModule::broadcast(uint8_t command, uint8_t param1, uint8_t param2) {
  if (silent_ || absent_ || !dynamic_) return;
  if (command == kBroadcastSetBase) {
    // Parameter 2: instance in bits 5..7, base address in eights in bits 0..4.
    if (param1 == id_.ident && (param2 >> 5) == id_.instance)
      attachAt(static_cast<uint8_t>((param2 & 0x1F) * 8));
  } else if (command == kBroadcastForgetBase) {
    attachAt(std::nullopt);
  }
}

void BusModule::resetModules() {
  if (silent_ || absent_) return;
  restart();
  // After a reset of the bus a module that takes its address from the broadcast has none, as
  // after power-up.
  if (dynamic_) attachAt(std::nullopt);
}

void BusModule::restart() {
  for (uint8_t& r : regs_) r = 0;
  busyUntilUs_ = 0;
  resetSeen_ = true;
  errorCode_ = kErrorRestarted;
  powerUp();
}

}  // namespace sim
