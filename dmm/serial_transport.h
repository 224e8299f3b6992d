// The meter's serial line: one command line out, one answer in, unread answers discarded.
//
//   PC -> meter   command text, then LF (10)
//   meter -> PC   answer text, then CR LF or LF; nothing for commands that are not queries
//   settings      "9600,n,8,2" by default
//
// Reads never run the host's loop: they take what the port holds and sleep (plain sleeps of the
// site's clock) in 50 ms steps. By default an answer is complete at the first poll that finds
// nothing new after data came; with lineFeedTerminated it is complete at its line feed, and
// the read blocks on the port between arrivals instead of sleeping whole steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "automation/site.h"
#include "dmm/dmm_errors.h"
#include "dmm/dmm_state.h"
#include "platform/serial_port.h"

namespace dmm {

inline constexpr uint32_t kPollIntervalMs = 50;
// A drain polls at most this many times (about two seconds).
inline constexpr int kDrainPolls = 41;
// The meter's longest answer is well under a hundred characters. A read keeps at most this
// much of one; the rest is read by the same rules and discarded, so a meter that never stops
// talking cannot grow it without end.
inline constexpr size_t kMaxAnswerBytes = 1024;

class SerialTransport {
 public:
  using EventHandler = std::function<void(int event)>;

  SerialTransport(automation::Site& site, DmmState& state) : site_(site), state_(state) {}

  // Opens the port named by the state's port number and settings; 101 with the platform's
  // error in the state when that fails (also when the port is open already).
  DMMErrs open();
  void close();
  bool isOpen() const { return port_ != nullptr; }
  // Serial events of the open port reach `handler` on the host's thread.
  void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }

  // SendToDMM: one command line. With flushPending, an asynchronous reading still awaited is
  // abandoned, and input that arrived before the command (the late rest of an earlier answer)
  // is discarded so that it cannot pass for the answer to this one.
  DMMErrs send(std::string_view command, bool flushPending);
  // ReadFromDMM: one answer, without its trailing CR and LF characters. 105 when no complete
  // answer came within the state's time limit; `answer` then holds whatever did come, and
  // whatever more of it still comes is discarded (until a poll finds nothing, two seconds at
  // most).
  DMMErrs read(std::string& answer);
  // DrainInput: reads and discards what the meter is still sending, when forced or while an
  // asynchronous reading is pending.
  DMMErrs drain(bool force);

  // A plain sleep of the host's thread.
  void pause(uint32_t ms) { site_.clock().sleepMs(ms); }

 private:
  DMMErrs readUntilQuiet(std::string& answer);
  DMMErrs readLine(std::string& answer);
  // The end of a read that ran out of time: 105, and the rest of a partial answer discarded.
  DMMErrs timedOut(std::string& answer);
  // Everything the port holds, after what an earlier line read left over.
  std::string takeInput();
  DMMErrs systemError(const platform::Error& err);

  automation::Site& site_;
  DmmState& state_;
  std::unique_ptr<platform::SerialPort> port_;
  EventHandler handler_;
  // Bytes that came after the line feed of the last line read.
  std::string leftover_;
};

}  // namespace dmm
