// The far end of a serial link, as every simulated instrument has one: in-process it sits on a
// loopback wire, which attached()/detached() hand it; served elsewhere (a pseudo-terminal), the
// transport sets an output for what the device sends, feeds in what it receives and says what
// the device's going away does.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/loopback_port.h"

namespace sim {

class SerialDevice : public platform::LoopbackDevice {
 public:
  // How bytes leave: the bytes and the delay after which they reach the PC.
  using Output = std::function<void(std::string_view bytes, int64_t delayUs)>;

  void attached(platform::LoopbackWire& wire, const platform::SerialSettings& settings) override {
    wire_ = &wire;
  }
  void detached() override { wire_ = nullptr; }
  void setOutput(Output out) { output_ = std::move(out); }
  void receive(std::string_view bytes) { receivedFromHost(bytes); }
  void setVanishHandler(std::function<void()> onVanish) { onVanish_ = std::move(onVanish); }

 protected:
  // Over the wire when there is one, else to the output.
  void sendToHost(std::string_view bytes, int64_t delayUs) {
    if (wire_) {
      wire_->sendToHost(bytes, delayUs);
    } else if (output_) {
      output_(bytes, delayUs);
    }
  }
  void vanishFromHost() {
    if (wire_) {
      wire_->vanish();
    } else if (onVanish_) {
      onVanish_();
    }
  }
  platform::LoopbackWire* wire() const { return wire_; }

 private:
  platform::LoopbackWire* wire_ = nullptr;
  Output output_;
  std::function<void()> onVanish_;
};

}  // namespace sim
