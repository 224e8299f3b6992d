// The simulated bus controller: the far end of the serial link. It collects command frames,
// checks their checksums, carries out the bus, line and SPI commands on its module bus and
// answers with status-only or data replies, exactly as the frame and command tables define
// them. It sends the service-request byte 0x41 when a module raises its request line.
//
// Frames, PC to controller: command byte, 0..4 parameter bytes (fixed per command), checksum.
// Replies: status [data] checksum; status 1..5 alone for an error:
//   1 framing, 2 parity, 3 invalid checksum, 4 timeout awaiting request (a frame left
//   incomplete), 5 unrecognised command.
//
// Faults can be injected for the next replies (dropped, wrong checksum, late, noise around
// them), at any moment (a stray service-request byte, a serial error event on the loopback),
// or for good (a cut link: nothing is answered any more). Every frame received is logged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/loopback_port.h"
#include "sim/module_bus.h"
#include "sim/record.h"
#include "sim/serial_device.h"

namespace sim {

class BusController : public SerialDevice {
 public:
  explicit BusController(platform::Clock& clock);

  // ---- transport (serial_device.h) ---------------------------------------------------------
  void attached(platform::LoopbackWire& wire, const platform::SerialSettings& settings) override;
  void detached() override;
  void receivedFromHost(std::string_view bytes) override;

  // When on, replies take the time their bytes need on the wire at the link's baud rate.
  void setWireTiming(bool on) { wireTiming_ = on; }
  void setBaud(int baud) { baud_ = baud; }

  ModuleBus& bus() { return bus_; }

  // ---- what the controller holds ----------------------------------------------------------
  bool ledsOn() const { return ledsOn_; }
  bool switchable12V() const { return switchable12V_; }
  uint8_t busTimingCode() const { return busTiming_; }
  uint8_t controlLines() const { return controlLines_; }
  uint8_t dataLines() const { return dataLines_; }
  uint8_t addressLines() const { return addressLines_; }
  int moduleResets() const { return moduleResets_; }
  int strobes() const { return strobes_; }
  uint8_t spiConfig() const { return spiConfig_; }
  uint8_t spiAddress() const { return spiAddress_; }
  uint8_t spiDataOut() const { return spiDataOut_; }
  bool spiClock() const { return spiClock_; }
  bool spiLatch() const { return spiLatch_; }

  // ---- the frame log ----------------------------------------------------------------------
  // The complete frames received, bytes as they came (checksum included): the newest, at
  // least `limit` of them (record.h).
  const std::vector<std::string>& frames() const { return frames_.entries(); }
  void clearFrames() { frames_.clear(); }
  void setFrameRecordLimit(size_t limit) { frames_.setLimit(limit); }
  // Also writes each frame as one line of decimal bytes separated by commas.
  void setFrameLog(std::function<void(const std::string& line)> sink) { log_ = std::move(sink); }
  static std::string formatFrame(std::string_view frame);

  // ---- faults -----------------------------------------------------------------------------
  void dropReplies(int count) { dropReplies_ = count; }
  void corruptReplyChecksums(int count) { corruptReplies_ = count; }
  void delayReplies(int count, int64_t delayUs) {
    delayedReplies_ = count;
    replyDelayUs_ = delayUs;
  }
  // Bytes sent just before / just after each of the next `count` replies.
  void addNoise(int count, std::string before, std::string after) {
    noiseReplies_ = count;
    noiseBefore_ = std::move(before);
    noiseAfter_ = std::move(after);
  }
  // The next `count` link checks, after `after` answered rightly, echo a byte one above the
  // right one (a controller whose echo cannot be trusted).
  void spoilEchoes(int count, int after = 0) {
    spoiledEchoes_ = count;
    echoesBeforeSpoil_ = after;
  }
  // Sends one 0x41 unasked, delayUs from now.
  void sendServiceRequest(int64_t delayUs = 0);
  // A serial error event on the host's port (loopback only).
  void raiseSerialError(int event, int64_t delayUs = 0);
  // A cut link answers nothing and sends nothing until it is mended.
  void cutLink(bool cut) { cut_ = cut; }
  // The link's far end disappears (loopback: the host sees its device vanish).
  void vanish();

 private:
  void handleFrame(const std::string& frame);
  void reply(std::string bytes);
  void emit(std::string_view bytes, int64_t delayUs);
  void checkServiceRequestLine();
  int paramCount(uint8_t command) const;  // -1 for an unknown command
  // Carries out a frame whose checksum is good; returns its data byte, or -1 for status only.
  int execute(std::string_view frame);
  int64_t wireTimeUs(size_t byteCount) const;

  platform::Clock& clock_;
  ModuleBus bus_;
  bool wireTiming_ = false;
  int baud_ = 115200;
  std::optional<platform::SerialSettings> linkSettings_;  // as the loopback port was opened

  std::string pending_;  // bytes of a frame not yet complete
  int64_t pendingSinceUs_ = 0;

  bool ledsOn_ = true;
  bool switchable12V_ = false;
  uint8_t busTiming_ = 0;
  uint8_t controlLines_ = 0, dataLines_ = 0, addressLines_ = 0;
  int moduleResets_ = 0;
  int strobes_ = 0;
  uint8_t spiConfig_ = 0, spiAddress_ = 0, spiDataOut_ = 0, spiLastSent_ = 0;
  bool spiClock_ = false, spiLatch_ = false;
  bool srqLine_ = false;

  Record<std::string> frames_;
  std::function<void(const std::string&)> log_;

  int dropReplies_ = 0;
  int corruptReplies_ = 0;
  int delayedReplies_ = 0;
  int64_t replyDelayUs_ = 0;
  int noiseReplies_ = 0;
  std::string noiseBefore_, noiseAfter_;
  bool cut_ = false;
  int spoiledEchoes_ = 0;
  int echoesBeforeSpoil_ = 0;
};

}  // namespace sim
