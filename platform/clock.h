// Time for the controls: a monotonic microsecond count, the 32-bit wrapping millisecond tick,
// seconds since midnight and a plain (non-pumping) sleep. Two implementations: the real clock
// and a virtual clock for tests, where sleeping and waiting only move time forward.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic time in microseconds; only differences mean anything.
  virtual int64_t nowUs() const = 0;
  // Seconds since local midnight, with fractions.
  virtual double secondsSinceMidnight() const = 0;
  // Blocks the calling thread without pumping any messages.
  virtual void sleepMs(uint32_t ms) = 0;
  virtual bool isVirtual() const { return false; }

  // Milliseconds counting up and wrapping at 2^32, like a system tick counter.
  uint32_t tickMs() const { return static_cast<uint32_t>(nowUs() / 1000 + tickOffsetMs_); }
  // Lets tests place the tick just before its wrap.
  void setTickOffsetMs(int64_t offset) { tickOffsetMs_ = offset; }

 private:
  int64_t tickOffsetMs_ = 0;
};

// True when tick `now` lies more than `limitMs` after `start`, across a wrap of the counter.
inline bool tickElapsed(uint32_t start, uint32_t now, uint32_t limitMs) {
  return static_cast<uint32_t>(now - start) > limitMs;
}

class RealClock final : public Clock {
 public:
  int64_t nowUs() const override;
  double secondsSinceMidnight() const override;
  void sleepMs(uint32_t ms) override;
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startSecondsSinceMidnight = 12 * 3600.0)
      : startSeconds_(startSecondsSinceMidnight) {}

  int64_t nowUs() const override { return nowUs_; }
  double secondsSinceMidnight() const override;
  void sleepMs(uint32_t ms) override { advanceUs(int64_t{ms} * 1000); }
  bool isVirtual() const override { return true; }

  void advanceUs(int64_t us) {
    if (us > 0) nowUs_ += us;
  }
  void advanceToUs(int64_t t) {
    if (t > nowUs_) nowUs_ = t;
  }
  // Sets the wall clock forward or back (a time sync, the end of daylight saving) while the
  // monotonic time goes on unchanged.
  void stepWallClock(double seconds) { startSeconds_ += seconds; }

 private:
  int64_t nowUs_ = 1'000'000;
  double startSeconds_;
};

}  // namespace platform
