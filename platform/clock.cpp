#include "platform/clock.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

int64_t RealClock::nowUs() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double RealClock::secondsSinceMidnight() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void RealClock::sleepMs(uint32_t ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
  // A signal cuts the sleep short; the rest is slept so the pause keeps its length.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

double VirtualClock::secondsSinceMidnight() const {
  double s = std::fmod(startSeconds_ + nowUs_ / 1e6, 86400.0);
  return s < 0 ? s + 86400.0 : s;
}

}  // namespace platform
