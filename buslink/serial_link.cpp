/*
 * Carries one command at a time over the serial port to the bus controller and reads its reply
 * byte by byte. Serial events arrive through OnSerialEvent, which buffers received bytes or
 * records a comm error. LinkTransaction sends a frame and pumps the event loop through
 * RunReplyWait, whose state machine moves from status through an optional data byte to the
 * checksum. It fails on a controller error, a bad byte, a comm error or a byte timeout. All state
 * is the thread's LinkState, and a service request seen mid-transaction is held until the
 * transaction ends.
 */
#include "buslink/serial_link.h"

#include "buslink/debug_trace.h"
#include "buslink/frame.h"
#include "buslink/notifier.h"
#include "buslink/result_codes.h"
#include "buslink/thread_state.h"
#include "platform/serial_port.h"

namespace bexa {
namespace {

LinkState& link() { return threadState().link; }

uint32_t nowTick(platform::Clock& clock) { return clock.tickMs(); }

// The monotonic time at which the millisecond tick first lies more than limitMs after the
// tick of `startUs`: the wait for it blocks exactly that long.
int64_t tickDeadlineUs(int64_t startUs, uint32_t limitMs) {
  // Takes the tick as startUs/1000: start 12,345,678 us and limit 50 give (12345+50+1)*1000 =
  // 12,396,000 us, tick 12396, the first one 51 ms after 12345.
  return (startUs / 1000 + limitMs + 1) * 1000;
}

// Serial error events map to codes 11..17; any other event, receive included, gives 0, which
// callers read as no error.
uint8_t resultForSerialEvent(int event) {
  switch (event) {
    case platform::kEvFrame: return kCommsFraming;
    case platform::kEvRxParity: return kCommsParity;
    case platform::kEvOverrun: return kCommsOverrun;
    case platform::kEvRxOver: return kCommsRxOverflow;
    case platform::kEvTxFull: return kCommsTxFull;
    case platform::kEvDcb: return kCommsDcb;
    case platform::kEvBreak: return kCommsBreak;
    default: return 0;
  }
}

void raiseServiceRequest() {
  std::shared_ptr<CNotifier> notifier = threadNotifier();
  // The event fires only when a notifier is set for this thread; the trace line is written either
  // way.
  if (notifier) notifier->FireOnMSRQ();
  if (traceEnabled(kTraceLink)) DebugTrace(kTraceLink, 0, "<NotifySRQ");
}

void CheckServiceRequest(uint8_t b) {
  if (b != kServiceRequestByte) return;
  // During a transaction the notice is held and raised by LinkTransaction once inTransaction is
  // cleared.
  if (link().inTransaction) {
    link().serviceRequestPending = true;
    return;
  }
  raiseServiceRequest();
}

void dropStaleInput(uint32_t now) {
  LinkState& l = link();
  // Input that sat longer than kStaleInputMs since the last receive is discarded before new bytes
  // or errors are handled.
  if (platform::tickElapsed(l.lastReceiveTime, now, kStaleInputMs)) l.receiveBuffer.clear();
}

// A change of state restarts the byte timer.
void noteStateEntry(platform::Clock& clock) {
  LinkState& l = link();
  // Returning early keeps the timer running while the state is unchanged, so the byte limit counts
  // from the state's entry, not from each handler run.
  if (l.lastWaitState == l.waitState) return;
  l.stateEntryTime = nowTick(clock);
  l.stateEntryUs = clock.nowUs();
  l.lastWaitState = l.waitState;
}

// Runs the handler of the current wait state once.
void runStateHandler(platform::Clock& clock) {
  LinkState& l = link();
  noteStateEntry(clock);
  uint32_t now = nowTick(clock);
  // A comm error ends the wait at once with its code, even when bytes are still buffered.
  if (l.commErrorPending) {
    l.commErrorPending = false;
    l.linkResult = l.commErrorCode;
    l.waitState = WaitState::Idle;
    return;
  }
  if (l.receiveBuffer.empty()) {
    // With no byte yet, the wait fails with 21 only once kReplyByteLimitMs has passed since the
    // state began; otherwise the caller pumps again.
    if (platform::tickElapsed(l.stateEntryTime, now, kReplyByteLimitMs)) {
      l.linkResult = kReplyTimeout;
      l.waitState = WaitState::Idle;
    }
    return;
  }
  uint8_t b = static_cast<uint8_t>(l.receiveBuffer.front());
  l.receiveBuffer.erase(0, 1);
  switch (l.waitState) {
    case WaitState::AwaitStatus:
    case WaitState::AwaitStatusAndData:
      // Status 0 means accepted: the reply goes on to the data byte or straight to the checksum;
      // 1..5 are the controller's own codes and become the result.
      if (b == 0) {
        l.waitState = l.waitState == WaitState::AwaitStatus ? WaitState::AwaitChecksum
                                                            : WaitState::AwaitData;
      } else if (b >= 1 && b <= 5) {
        l.linkResult = b;
        l.waitState = WaitState::Idle;
      } else if (b == kServiceRequestByte) {
        // Skipped without a notice; the status byte's timer keeps running.
      } else {
        l.linkResult = kInvalidReply;
        l.waitState = WaitState::Idle;
      }
      break;
    case WaitState::AwaitData:
      // Any byte is taken as data; whether it matches the checksum is decided in LinkTransaction.
      l.replyData = b;
      l.waitState = WaitState::AwaitChecksum;
      break;
    case WaitState::AwaitChecksum:
      l.replyChecksum = b;
      // Result 0 here only means the reply arrived complete.
      l.linkResult = 0;
      l.waitState = WaitState::Idle;
      break;
    case WaitState::Idle:
      break;
  }
}

// Runs the reply state machine from its present state until the reply is complete or failed.
void RunReplyWait(automation::Site& site) {
  LinkState& l = link();
  platform::EventLoop& loop = site.loop();
  platform::Clock& clock = loop.clock();
  while (l.waitState != WaitState::Idle) {
    // The state is entered before the pump blocks, so that the wait for a byte lasts its
    // limit from the moment the byte became due.
    noteStateEntry(clock);
    // Pending input or an error needs just one pump; otherwise the pump blocks until the byte's
    // deadline, so a silent line still reaches the timeout branch.
    if (!l.receiveBuffer.empty() || l.commErrorPending)
      loop.pumpOnce();
    else
      loop.pumpUntil(tickDeadlineUs(l.stateEntryUs, kReplyByteLimitMs));
    runStateHandler(clock);
  }
}

void WaitForReply(automation::Site& site, WaitState start) {
  LinkState& l = link();
  l.waitState = start;
  RunReplyWait(site);
  // Resetting lastWaitState makes the next wait's first state count as a new entry and restart its
  // timer.
  l.lastWaitState = WaitState::Idle;
  // After the reply, the next buffered byte, if any, is checked for a service request and dropped.
  uint8_t first = l.receiveBuffer.empty() ? 0 : static_cast<uint8_t>(l.receiveBuffer.front());
  CheckServiceRequest(first);
  if (!l.receiveBuffer.empty()) l.receiveBuffer.erase(0, 1);
}

void SendFrame(const std::string& frame) {
  LinkState& l = link();
  if (traceEnabled(kTraceTraffic)) DebugTrace(kTraceTraffic, 0, ">" + decimalBytes(frame));
  platform::Error err;
  // With no port nothing is sent, and the reply wait that follows can end only in a timeout.
  if (!l.port)
    err = {platform::kErrPortNotOpen, "Port is not open"};
  else
    err = l.port->write(frame);
  if (err && traceEnabled(kTraceFailures))
    DebugTrace(kTraceFailures, 0,
               "Error Sending bytes to Bexa. Error " + std::to_string(err.number) + ": " +
                   err.description);
}

}  // namespace

void OnSerialEvent(platform::Clock& clock, int event, const std::string& data) {
  LinkState& l = link();
  uint32_t now = nowTick(clock);
  dropStaleInput(now);
  // The error is only recorded; the reply state machine picks it up on its next run.
  if (uint8_t code = resultForSerialEvent(event)) {
    l.commErrorPending = true;
    l.commErrorCode = code;
    return;
  }
  if (event != platform::kEvReceive) return;
  if (data.empty()) return;
  // Only a device that never stops talking fills the buffer; its oldest bytes go first.
  platform::appendBounded(l.receiveBuffer, data);
  l.lastReceiveTime = now;
  if (traceEnabled(kTraceTraffic)) DebugTrace(kTraceTraffic, 0, "<" + decimalBytes(data));
  // With no reply awaited, only the first buffered byte is checked for a service request and
  // removed.
  if (l.waitState == WaitState::Idle) {
    CheckServiceRequest(static_cast<uint8_t>(l.receiveBuffer.front()));
    l.receiveBuffer.erase(0, 1);
  }
}

uint8_t LinkTransaction(automation::Site& site, uint8_t command, int paramCount, uint8_t p1,
                        uint8_t p2, uint8_t p3, uint8_t p4, bool replyHasData, uint8_t& data) {
  LinkState& l = link();
  // A bus call from an event handler while a transaction runs would share its reply state,
  // unless the host has abandoned the transaction below: then its reply still due is read off
  // the wire first, so that it is not taken for this one's.
  if (l.inTransaction) {
    if (!site.loop().callsBelowAbandoned()) return kInternalError;
    RunReplyWait(site);
    l.lastWaitState = WaitState::Idle;
    // The count lets the abandoned call see, once control returns to it, that the link is no
    // longer its own, and give up with 23.
    ++l.takeovers;
  }
  l.inTransaction = true;
  const uint32_t owner = l.takeovers;
  const uint8_t params[4] = {p1, p2, p3, p4};
  int k = 0;
  // Up to kAttempts frames are sent; each attempt rebuilds the frame and first drops stale input
  // through a call with no data.
  do {
    std::string frame = buildFrame(command, paramCount, params);
    OnSerialEvent(site.clock(), 0, {});
    SendFrame(frame);
    WaitForReply(site, replyHasData ? WaitState::AwaitStatusAndData : WaitState::AwaitStatus);
    if (l.takeovers != owner) return kInternalError;
    if (l.linkResult == 0) {
      // The checksum covers a zero status byte plus the data byte when one was expected, e.g. the
      // bytes 0 and 7 for data 7.
      std::string covered(1, '\0');
      if (replyHasData) covered += static_cast<char>(l.replyData);
      if (computeFrameChecksum(covered) != l.replyChecksum) l.linkResult = kInvalidChecksum;
    }
    // data is written even after a failure, with whatever replyData last held.
    data = l.replyData;
    if (l.linkResult != 0) {
      ++k;
      if (k < kAttempts) {
        if (traceEnabled(kTraceLink))
          DebugTrace(kTraceLink, 0, "//Retry due to " + resultText(l.linkResult));
        // The pause pumps the loop, so a handler may take over the link meanwhile; the owner check
        // after it catches that.
        PauseMs(site, kRetryPauseMs);
        if (l.takeovers != owner) return kInternalError;
      }
    }
  } while (l.linkResult != 0 && k != kAttempts);
  uint8_t result = static_cast<uint8_t>(l.linkResult);
  l.inTransaction = false;
  // The held notice is raised only after inTransaction is cleared, so a handler that calls the bus
  // starts a fresh transaction.
  if (l.serviceRequestPending) {
    l.serviceRequestPending = false;
    raiseServiceRequest();
  }
  return result;
}

void PauseMs(automation::Site& site, uint32_t ms) {
  platform::EventLoop& loop = site.loop();
  platform::Clock& clock = loop.clock();
  uint32_t start = clock.tickMs();
  // Each pump blocks at most until the tick has moved more than ms past its start, and the loop
  // repeats until tickElapsed says so.
  int64_t deadline = tickDeadlineUs(clock.nowUs(), ms);
  while (!platform::tickElapsed(start, clock.tickMs(), ms)) loop.pumpUntil(deadline);
}

uint8_t CommsOpen(automation::Site& site, int16_t commPort, const std::string& settings) {
  LinkState& l = link();
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, 0, ">CommsOpen");
  if (traceEnabled(kTraceLink))
    DebugTrace(kTraceLink, 0,
               "Opening Comm Port (" + std::to_string(commPort) + ":" + settings + ")");
  platform::Error err;
  // One port per thread: opening a second, or any failure to open, returns 23 after the failure
  // trace.
  if (l.port) {
    err = {platform::kErrPortAlreadyOpen, "Port already open"};
  } else {
    l.port = site.ports().open(site.loop(), commPort, settings, &err);
    if (l.port) {
      l.loop = &site.loop();
      platform::Clock* clock = &site.clock();
      // The handler looks up the link state on each event and ignores DSR changes; the captured
      // clock must outlive the port.
      l.port->setEventHandler([clock](int event) {
        LinkState& s = link();
        std::string data;
        if (event == platform::kEvDsrChange) return;
        if (event == platform::kEvReceive && s.port) data = s.port->takeInput();
        OnSerialEvent(*clock, event, data);
      });
    } else if (!err) {
      err = {platform::kErrInvalidPortNumber, "Port cannot be opened"};
    }
  }
  if (err) {
    if (traceEnabled(kTraceFailures))
      DebugTrace(kTraceFailures, 0,
                 "Error opening comm port, system error " + std::to_string(err.number) + ": " +
                     err.description);
    return kInternalError;
  }
  return kOk;
}

uint8_t CommsClose() {
  LinkState& l = link();
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, 0, ">CommsClose");
  l.port.reset();
  l.loop = nullptr;
  if (traceEnabled(kTraceLink)) DebugTrace(kTraceLink, 0, "Closed Comm Port");
  return kOk;
}

bool isPortOpen() { return link().port != nullptr; }

}  // namespace bexa
