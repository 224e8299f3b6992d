// A headless host for driver benchmarks on real time: the driver control on a poll loop, its
// bus control loaded through the ProgID factory, and port 1 leading to tavix-sim --wire-timing
// on a pseudo-terminal at 115200 baud, in a process of its own so that its processor time is
// not ours. The settings file of the run sets the driver's debug mask; with bit 16 set, every
// pause the driver makes comes back as an OnDebug "Sleep" line and is added up.
//
// A span (begin ... end) gives the wall time, this process's processor time, the pauses the
// driver traced and the frames the simulated controller logged in between.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "automation/control.h"
#include "automation/host_kit.h"
#include "bench/driver/wire_tally.h"
#include "bench/support/pty_peers.h"
#include "driver/kvtavixplus.h"

namespace bench {

inline constexpr int kLinkBaud = 115200;
// Debug mask bits: every pause as a "Sleep" line; no message box for a trace line.
inline constexpr int kTracePauses = 16, kNoMessageBox = 128;
inline constexpr int kMaskPauses = kTracePauses + kNoMessageBox;
inline constexpr int kMaskQuiet = kNoMessageBox;

struct Span {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double simCpuSeconds = 0;  // tavix-sim's, for comparison
  double pauseSeconds = 0;
  int64_t pauses = 0;
  WireTally wire;

  double wireSeconds() const { return wire.wireSeconds(kLinkBaud); }
  // Wall time over the time the pauses and the bytes on the wire leave no way around.
  double ratio() const { return wallSeconds / (pauseSeconds + wireSeconds()); }
  // The same over what this set-up makes us wait for: the pseudo-terminal passes a frame on
  // at once, and the simulated controller delays only its replies by their wire time.
  double ratioToReplies() const {
    return wallSeconds / (pauseSeconds + wire.replySeconds(kLinkBaud));
  }
  Span& operator+=(const Span& o);
};

class DriverHost {
 public:
  explicit DriverHost(int debugMask);
  ~DriverHost();
  DriverHost(const DriverHost&) = delete;
  DriverHost& operator=(const DriverHost&) = delete;

  // Empty when the host is ready; else why not.
  const std::string& failure() const { return failure_; }
  driver::KVTavixPlus& driver() { return *driver_; }

  void begin();
  Span end();

 private:
  void onDebug(const std::string& method, const std::string& params);
  void readNewFrames(WireTally& tally);

  std::string dir_;
  std::string failure_;
  Peer sim_;
  automation::RealHost host_;
  automation::ControlPtr control_;
  driver::KVTavixPlus* driver_ = nullptr;

  int frameLog_ = -1;
  std::string partialLine_;
  double pauseSeconds_ = 0;
  int64_t pauses_ = 0;
  std::chrono::steady_clock::time_point wallStart_;
  double cpuStart_ = 0;
  double simCpuStart_ = 0;
};

// This process's processor time, user and system, in seconds.
double processCpuSeconds();
// Another process's, from /proc; 0 when it cannot be read.
double processCpuSeconds(pid_t pid);

}  // namespace bench
