/*
 * Drives the meter's serial port. open installs an event forwarder, and send writes one LF-ended
 * line, optionally after discarding stale input. read collects one answer either until the line
 * falls quiet or until a line feed, within the state's time limit. All input passes through
 * takeInput, which puts the bytes left after the last line feed in front of what the port holds,
 * so bytes between two line reads are kept. A read that runs out of time returns
 * DMMErr_NoDataReceived and discards the rest of a partial answer. Platform errors are stored in
 * the shared state with their number clamped to int16_t.
 */
#include "dmm/serial_transport.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace dmm {
namespace {

// Step of the wait when a port cannot block until input arrives.
constexpr int64_t kFallbackStepMs = 10;

void stripLineEnds(std::string& text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
}

// Keeps only the first kMaxAnswerBytes of an answer. Bytes past the cap are still taken from the
// port and dropped, so the read ends by its normal rules.
void appendToAnswer(std::string& answer, std::string_view bytes) {
  if (answer.size() < kMaxAnswerBytes)
    answer.append(bytes.substr(0, kMaxAnswerBytes - answer.size()));
}

}  // namespace

DMMErrs SerialTransport::open() {
  if (port_) return systemError({platform::kErrPortAlreadyOpen, "Port already open"});
  platform::Error err;
  auto port = site_.ports().open(site_.loop(), state_.commPort, state_.commSettings, &err);
  if (!port) {
    if (!err) err = {platform::kErrPortNotOpen, "The port could not be opened"};
    return systemError(err);
  }
  // The handler is copied before the call: it may close the port or end the control.
  port->setEventHandler([this](int event) {
    if (EventHandler handler = handler_) handler(event);
  });
  port_ = std::move(port);
  // Bytes kept over from a line read on an earlier port would otherwise become the start of the
  // first answer on this one.
  leftover_.clear();
  return DMMErr_None;
}

void SerialTransport::close() {
  port_.reset();
  leftover_.clear();
}

DMMErrs SerialTransport::send(std::string_view command, bool flushPending) {
  // A disabled control succeeds before the type and port checks, so with the control off even an
  // unopened port reports success and sends nothing.
  if (!state_.enabled) return DMMErr_None;
  if (!state_.supportedType()) return DMMErr_InvalidDMMType;
  if (!port_) return DMMErr_CommNotOpen;
  if (flushPending) {
    drain(false);
    // drain(false) acts only while a reading is pending. takeInput then drops anything else
    // already waiting, including leftover bytes from the last line read.
    takeInput();
  }
  std::string line(command);
  line += '\n';
  if (platform::Error err = port_->write(line)) return systemError(err);
  return DMMErr_None;
}

DMMErrs SerialTransport::read(std::string& answer) {
  answer.clear();
  if (!state_.enabled) return DMMErr_None;
  if (!state_.supportedType()) return DMMErr_InvalidDMMType;
  if (!port_) return DMMErr_CommNotOpen;
  return state_.lineFeedTerminated ? readLine(answer) : readUntilQuiet(answer);
}

DMMErrs SerialTransport::readUntilQuiet(std::string& answer) {
  // Time is counted only in poll sleeps, not in wall-clock time. In the trace data, data, nothing,
  // the loop makes three passes and two 50 ms sleeps, then completes on the third pass. A line
  // that stays silent from the start keeps polling until elapsedMs reaches the limit.
  int elapsedMs = 0;
  bool previous = false;
  bool complete = false;
  while (true) {
    std::string chunk = takeInput();
    const bool got = !chunk.empty();
    appendToAnswer(answer, chunk);
    if (!previous || got) {
      pause(kPollIntervalMs);
      elapsedMs += kPollIntervalMs;
    }
    // The answer ends at the first empty poll after a poll with data, so a gap of one poll
    // interval inside an answer ends it at that gap.
    if (previous && !got) {
      complete = true;
      break;
    }
    // A limit of zero or below still gets its one poll.
    if (elapsedMs >= state_.commTimeoutMs) break;
    previous = got;
  }
  if (complete) {
    stripLineEnds(answer);
    return DMMErr_None;
  }
  return timedOut(answer);
}

DMMErrs SerialTransport::readLine(std::string& answer) {
  platform::Clock& clock = site_.clock();
  // The deadline is on the host clock in microseconds: a 1000 ms limit gives now + 1,000,000. A
  // negative limit counts as zero, so one takeInput still happens before the deadline check.
  const int64_t deadlineUs =
      clock.nowUs() + int64_t{std::max<int16_t>(state_.commTimeoutMs, 0)} * 1000;
  while (true) {
    const std::string chunk = takeInput();
    const size_t lf = chunk.find('\n');
    appendToAnswer(answer, std::string_view(chunk).substr(0, lf));
    if (lf != std::string::npos) {
      // Bytes after the line feed, possibly the start of the next answer, become leftover_ for the
      // next takeInput, within appendBounded's limit. Bytes before the line feed, including any
      // carried over, have already been appended.
      leftover_.clear();
      platform::appendBounded(leftover_, std::string_view(chunk).substr(lf + 1));
      stripLineEnds(answer);
      return DMMErr_None;
    }
    const int64_t nowUs = clock.nowUs();
    if (nowUs >= deadlineUs) break;
    // When waitReadable returns false, the remaining time, rounded up to whole milliseconds and
    // capped at kFallbackStepMs, is slept instead. For example, 25,300 µs left gives 26 ms, which
    // is capped to 10.
    if (!port_->waitReadable(deadlineUs)) {
      const int64_t leftMs = (deadlineUs - clock.nowUs() + 999) / 1000;
      if (leftMs > 0) clock.sleepMs(static_cast<uint32_t>(std::min(leftMs, kFallbackStepMs)));
    }
  }
  return timedOut(answer);
}

DMMErrs SerialTransport::timedOut(std::string& answer) {
  // Pending is read before drain(false) clears it. With a reading pending, drain does the
  // discarding; otherwise the loop below discards the rest of a partial answer.
  const bool pending = state_.readingPending;
  const bool partial = !answer.empty();
  stripLineEnds(answer);
  drain(false);
  // The rest of an answer that was still coming would pass for the start of the next one.
  if (partial && !pending && port_) {
    // Each pass sleeps before it polls, and the loop stops at the first empty poll or after 41
    // passes, about 2050 ms.
    for (int poll = 0; poll < kDrainPolls; ++poll) {
      pause(kPollIntervalMs);
      if (takeInput().empty()) break;
    }
  }
  return DMMErr_NoDataReceived;
}

DMMErrs SerialTransport::drain(bool force) {
  // Unforced, drain acts only for a pending asynchronous reading. The mark is cleared before the
  // enabled and port checks, so it is dropped even when nothing can be read.
  if (!force && !state_.readingPending) return DMMErr_None;
  state_.readingPending = false;
  if (!state_.enabled) return DMMErr_None;
  if (!state_.supportedType()) return DMMErr_InvalidDMMType;
  if (!port_) return DMMErr_CommNotOpen;
  bool previous = false;
  // Stops at the first empty poll after one with data, or after 41 polls. A line that is idle from
  // the start therefore costs the full 41 × 50 ms.
  for (int poll = 0; poll < kDrainPolls; ++poll) {
    const bool got = !takeInput().empty();
    if (previous && !got) break;
    pause(kPollIntervalMs);
    previous = got;
  }
  return DMMErr_None;
}

std::string SerialTransport::takeInput() {
  // leftover_ is moved out and left empty, so each carried-over byte is handed out only once.
  std::string input = std::exchange(leftover_, {});
  if (port_) input += port_->takeInput();
  return input;
}

DMMErrs SerialTransport::systemError(const platform::Error& err) {
  constexpr int kMax = std::numeric_limits<int16_t>::max();
  constexpr int kMin = std::numeric_limits<int16_t>::min();
  // Platform error numbers outside the int16_t range are clamped: 70000 is stored as 32767.
  state_.systemErrorCode = static_cast<int16_t>(std::clamp(err.number, kMin, kMax));
  state_.systemErrorDescription = err.description;
  return DMMErr_System;
}

}  // namespace dmm
