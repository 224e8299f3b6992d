// What a simulated device keeps of what it received, for tests that assert on the wire. A
// simulator that runs for days (tavix-sim, a panel on --simulate) must not keep it all: the
// record holds the newest entries, at least `limit` of them and at most twice as many (the
// older half goes in one step, so that keeping an entry stays cheap). A limit of 0 keeps
// nothing; hosts that want every line pass them to a log sink instead.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace sim {

// Enough for any one test's exchange, small enough for a simulator that never stops.
inline constexpr size_t kDefaultRecordLimit = 16384;

template <class T>
class Record {
 public:
  const std::vector<T>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  size_t limit() const { return limit_; }
  void setLimit(size_t limit) {
    limit_ = limit;
    trim();
  }
  void add(T entry) {
    if (limit_ == 0) return;
    if (entries_.size() >= 2 * limit_) {
      entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(limit_ - 1));
    }
    entries_.push_back(std::move(entry));
  }

 private:
  void trim() {
    if (entries_.size() > limit_)
      entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(limit_));
  }

  std::vector<T> entries_;
  size_t limit_ = kDefaultRecordLimit;
};

}  // namespace sim
