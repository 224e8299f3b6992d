#include "platform/loopback_port.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

namespace platform {

namespace {

// The host end and the device's wire in one object: both sides share one queue of what is on
// its way to the host, so bytes and events keep the order the device sent them in.
class LoopbackPort final : public SerialPort, public LoopbackWire {
 public:
  LoopbackPort(EventLoop& loop, LoopbackDevice& device, const SerialSettings& settings,
               std::string name)
      : loop_(loop),
        loopAlive_(loop.lifetime()),
        device_(device),
        deviceAlive_(device.lifetime()),
        settings_(settings),
        name_(std::move(name)) {}

  ~LoopbackPort() override {
    closing_ = true;  // the device may not send anything more while it lets go
    if (!deviceAlive_.expired()) device_.detached();
    if (!loopAlive_.expired())
      for (const auto& [seq, p] : pending_) loop_.cancel(p.callId);
  }

  void attach() { device_.attached(*this, settings_); }

  // SerialPort
  Error write(std::string_view bytes) override {
    if (deviceAlive_.expired()) gone_ = true;
    if (gone_) return Error{EIO, "Input/output error: the device has gone away"};
    // A device that writes back into the port from inside receivedFromHost must not see its
    // bytes overtake the ones it is handling: later writes queue behind the current one.
    outgoing_ += bytes;
    if (handingOver_) return Error::none();
    handingOver_ = true;
    while (!outgoing_.empty() && !closing_ && !deviceAlive_.expired()) {
      std::string chunk = std::exchange(outgoing_, {});
      device_.receivedFromHost(chunk);
    }
    handingOver_ = false;
    return Error::none();
  }

  std::string takeInput() override {
    // Chunks already due are the host's even if no one has pumped the loop since (a host that
    // waits with plain sleeps). Events stay queued: they travel as messages.
    if (loopAlive_.expired()) return std::exchange(input_, {});
    int64_t now = loop_.clock().nowUs();
    bool overflowed = false;
    for (auto it = pending_.begin(); it != pending_.end() && it->second.dueUs <= now;) {
      if (it->second.event != kEvReceive) {
        ++it;
        continue;
      }
      if (appendBounded(input_, it->second.bytes)) overflowed = true;
      loop_.cancel(it->second.callId);
      it = pending_.erase(it);
    }
    if (overflowed) schedule(kEvRxOver, {}, 0);
    return std::exchange(input_, {});
  }

  // Waiting without the loop: on virtual time the clock moves to the next chunk (or the
  // deadline); on real time this sleeps until then.
  bool waitReadable(int64_t deadlineUs) override {
    if (!input_.empty()) return true;
    if (loopAlive_.expired()) return false;
    Clock& clock = loop_.clock();
    int64_t until = deadlineUs;
    for (const auto& [seq, p] : pending_)
      if (p.event == kEvReceive) {
        until = std::min(until, p.dueUs);
        break;
      }
    int64_t leftUs = until - clock.nowUs();
    if (leftUs > 0) {
      if (clock.isVirtual())
        static_cast<VirtualClock&>(clock).advanceToUs(until);
      else
        clock.sleepMs(static_cast<uint32_t>(std::min<int64_t>((leftUs + 999) / 1000, 60'000)));
    }
    return bytesDue(clock.nowUs());
  }

  void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
  const std::string& deviceName() const override { return name_; }

  // LoopbackWire
  void sendToHost(std::string_view bytes, int64_t delayUs) override {
    if (bytes.empty()) return;
    schedule(kEvReceive, std::string(bytes), delayUs);
  }

  void raiseEvent(int event, int64_t delayUs) override { schedule(event, {}, delayUs); }

  void vanish() override {
    if (gone_) return;
    schedule(kEvDcb, {}, 0);
    gone_ = true;
  }

  Clock& clock() override { return loop_.clock(); }

 private:
  struct Pending {
    int64_t dueUs;
    int event;  // kEvReceive carries bytes
    std::string bytes;
    EventLoop::Id callId;
  };

  bool bytesDue(int64_t now) const {
    if (!input_.empty()) return true;
    for (const auto& [seq, p] : pending_)
      if (p.event == kEvReceive) return p.dueUs <= now;
    return false;
  }

  void schedule(int event, std::string bytes, int64_t delayUs) {
    if (gone_ || closing_ || loopAlive_.expired()) return;
    int64_t due = std::max(loop_.clock().nowUs() + std::max<int64_t>(delayUs, 0), lastDueUs_);
    lastDueUs_ = due;
    uint64_t seq = nextSeq_++;
    EventLoop::Id id = loop_.callAt(due, [this, seq] { deliver(seq); });
    pending_[seq] = Pending{due, event, std::move(bytes), id};
  }

  void deliver(uint64_t seq) {
    auto it = pending_.find(seq);
    if (it == pending_.end()) return;  // taken early by takeInput()
    int event = it->second.event;
    bool overflowed = event == kEvReceive && appendBounded(input_, it->second.bytes);
    pending_.erase(it);
    if (overflowed) {
      std::weak_ptr<void> alive = alive_;
      if (EventHandler handler = handler_) handler(kEvRxOver);
      if (alive.expired()) return;  // the handler closed the port
    }
    // Last thing done: the handler may close (destroy) this port.
    if (EventHandler handler = handler_) handler(event);
  }

  EventLoop& loop_;
  std::weak_ptr<void> loopAlive_;
  LoopbackDevice& device_;
  std::weak_ptr<void> deviceAlive_;
  SerialSettings settings_;
  std::string name_;
  EventHandler handler_;

  std::string input_;
  std::map<uint64_t, Pending> pending_;  // in sending order
  uint64_t nextSeq_ = 1;
  int64_t lastDueUs_ = 0;

  std::string outgoing_;
  bool handingOver_ = false;
  bool gone_ = false;
  bool closing_ = false;
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<SerialPort> openLoopbackPort(EventLoop& loop, LoopbackDevice& device,
                                             const SerialSettings& settings, std::string name) {
  auto port = std::make_unique<LoopbackPort>(loop, device, settings, std::move(name));
  port->attach();
  return port;
}

}  // namespace platform
