// The simulated HP34401A multimeter at the far end of its RS-232 line: it collects command
// lines, hands them to its interpreter (meter_model.h) and sends each answer when the meter
// would have it ready, as a line ending in CR LF.
//
//   line timing   a line is taken when its last character has arrived; the meter works on
//                 lines one after the other (a reading takes NPLC x 20 ms plus 3 ms); an
//                 answer leaves when the work is done and the transmitter is free
//   wire timing   when on, every character takes the settings' character time on the wire,
//                 in both directions (9600,n,8,2: 1146 us)
//
// Faults for the next answers (or all of them): none at all, late, replaced by other bytes
// (garbage, a huge answer, one without its terminator), followed by extra bytes, sent in
// pieces with gaps, or cut off by the meter going away. Every line received is logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/loopback_port.h"
#include "platform/serial_port.h"
#include "sim/meter_model.h"
#include "sim/record.h"
#include "sim/serial_device.h"

namespace sim {

class Hp34401a : public SerialDevice {
 public:
  // Fault counts: the next N answers, or every answer from now on.
  static constexpr int kAlways = -1;

  explicit Hp34401a(platform::Clock& clock);

  // ---- transport (serial_device.h) ---------------------------------------------------------
  void attached(platform::LoopbackWire& wire, const platform::SerialSettings& settings) override;
  void detached() override;
  void receivedFromHost(std::string_view bytes) override;

  // Characters take their time on the wire, at the link's settings (the loopback's own, or
  // those given here for other transports).
  void setWireTiming(bool on) { wireTiming_ = on; }
  void setLineSettings(const platform::SerialSettings& settings) { settings_ = settings; }
  // What ends each answer; CR LF like the meter's RS-232 port, or a lone LF.
  void setTerminator(std::string terminator) { terminator_ = std::move(terminator); }

  MeterModel& model() { return model_; }
  // What the input terminals see; a meter on the simulated unit's terminals is wired to it
  // instead (meter_wiring.h).
  void setReading(double value) { model_.setReading(value); }
  void setReadingSource(std::function<double()> source) {
    model_.setReadingSource(std::move(source));
  }

  // ---- the line log ---------------------------------------------------------------------
  // The lines received, without their terminator: the newest, at least `limit` of them
  // (record.h).
  const std::vector<std::string>& lines() const { return lines_.entries(); }
  void clearLines() { lines_.clear(); }
  void setLineRecordLimit(size_t limit) { lines_.setLimit(limit); }
  void setLineLog(std::function<void(const std::string& line)> sink) { log_ = std::move(sink); }

  // ---- faults ---------------------------------------------------------------------------
  void setSilent(bool silent) { silent_ = silent; }
  void dropAnswers(int count) { drop_ = count; }
  void delayAnswers(int count, int64_t extraUs) {
    delay_ = count;
    delayUs_ = extraUs;
  }
  // The next answers go out as these bytes instead (terminator included if wanted).
  void replaceAnswers(int count, std::string bytes) {
    replace_ = count;
    replacement_ = std::move(bytes);
  }
  // These bytes follow the next answers (an extra line, stray characters).
  void appendToAnswers(int count, std::string bytes) {
    append_ = count;
    appended_ = std::move(bytes);
  }
  // The next answers arrive in `pieces` parts, `gapUs` apart.
  void splitAnswers(int count, int pieces, int64_t gapUs) {
    split_ = count;
    pieces_ = pieces;
    gapUs_ = gapUs;
  }
  // The meter goes away after sending this many bytes of its next answer.
  void vanishDuringAnswer(size_t bytesSent) {
    vanishArmed_ = true;
    vanishAfter_ = bytesSent;
  }
  // The meter goes away now.
  void vanish();
  // Answers that have left or are on their way (faults included, dropped ones not).
  int answersSent() const { return answersSent_; }

 private:
  void handleLine(const std::string& line, int64_t arrivedUs);
  void sendAnswer(std::string text, int64_t readyUs);
  void emit(std::string_view bytes, int64_t atUs);
  int64_t characterTimeUs() const;
  static bool take(int& count);

  platform::Clock& clock_;
  MeterModel model_;
  bool wireTiming_ = false;
  platform::SerialSettings settings_{9600, 'n', 8, 2};
  std::string terminator_ = "\r\n";

  std::string partial_;   // characters of a line not yet ended
  int64_t rxFreeUs_ = 0;  // when the last character received so far has fully arrived
  int64_t busyUntilUs_ = 0;
  int64_t txFreeUs_ = 0;

  Record<std::string> lines_;
  std::function<void(const std::string&)> log_;

  bool silent_ = false;
  int drop_ = 0;
  int delay_ = 0;
  int64_t delayUs_ = 0;
  int replace_ = 0;
  std::string replacement_;
  int append_ = 0;
  std::string appended_;
  int split_ = 0;
  int pieces_ = 1;
  int64_t gapUs_ = 0;
  bool vanishArmed_ = false;
  size_t vanishAfter_ = 0;
  bool gone_ = false;
  int answersSent_ = 0;
};

}  // namespace sim
