#include "panel/qt/qt_event_loop.h"

#include <poll.h>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

namespace panel {

namespace {

constexpr int64_t kNoTimerUs = std::numeric_limits<int64_t>::max();
// every() with a zero interval would make the loop spin; a millisecond is the tick's grain.
constexpr int64_t kMinIntervalUs = 1000;
// Qt timers take an int of milliseconds; a later due time is reached in several hops.
constexpr int64_t kMaxArmMs = 24 * 3600 * 1000;

int64_t msUntil(int64_t fromUs, int64_t toUs) {
  int64_t leftUs = std::max<int64_t>(toUs - fromUs, 0);
  return std::min<int64_t>((leftUs + 999) / 1000, kMaxArmMs);
}

// A socket notifier tells only that the descriptor is ready; the serial port also needs to know
// whether it hung up, which only poll() reports.
short readyEvents(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n;
  do {
    n = ::poll(&p, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n > 0 ? p.revents : 0;
}

}  // namespace

// Every timer of the loop is a Qt precise timer on this one object, so that a callback may
// cancel its own timer without deleting a Qt object in the middle of its own event.
class QtEventLoop::TimerHost final : public QObject {
 public:
  explicit TimerHost(QtEventLoop& loop) : loop_(loop) {}

 protected:
  void timerEvent(QTimerEvent* event) override { loop_.onQtTimer(event->timerId()); }

 private:
  QtEventLoop& loop_;
};

QtEventLoop::QtEventLoop(platform::Clock& clock)
    : clock_(clock), host_(std::make_unique<TimerHost>(*this)) {}

QtEventLoop::~QtEventLoop() {
  for (auto& [id, t] : timers_) disarm(t);
  // Once Qt is left, its notifiers are not ours to destroy any more (that would call Qt).
  if (withoutQt_)
    for (auto& [id, w] : watches_) (void)w->notifier.release();
  watches_.clear();
}

void QtEventLoop::leaveQt() {
  withoutQt_ = true;
  // The Qt timers and notifiers are simply forgotten: Qt's events are never processed again.
  for (auto& [id, t] : timers_) t.qtTimer = 0;
  byQtTimer_.clear();
}

QtEventLoop::Id QtEventLoop::callAt(int64_t dueUs, Callback cb) {
  return addTimer(dueUs, 0, std::move(cb));
}

QtEventLoop::Id QtEventLoop::every(uint32_t intervalMs, Callback cb) {
  int64_t intervalUs = std::max<int64_t>(int64_t{intervalMs} * 1000, kMinIntervalUs);
  return addTimer(clock_.nowUs() + intervalUs, intervalUs, std::move(cb));
}

QtEventLoop::Id QtEventLoop::addTimer(int64_t dueUs, int64_t intervalUs, Callback cb) {
  Id id = nextId_++;
  Timer& t = timers_[id] = Timer{dueUs, intervalUs, 0, std::make_shared<Callback>(std::move(cb))};
  arm(id, t);
  return id;
}

void QtEventLoop::arm(Id id, Timer& t) {
  disarm(t);
  // Without an event dispatcher Qt cannot run timers; pumpUntil still runs them when due.
  if (withoutQt_ || !QAbstractEventDispatcher::instance()) return;
  int ms = static_cast<int>(msUntil(clock_.nowUs(), t.dueUs));
  t.qtTimer = host_->startTimer(ms, Qt::PreciseTimer);
  if (t.qtTimer != 0) byQtTimer_[t.qtTimer] = id;
}

void QtEventLoop::disarm(Timer& t) {
  if (t.qtTimer == 0) return;
  if (!withoutQt_) host_->killTimer(t.qtTimer);
  byQtTimer_.erase(t.qtTimer);
  t.qtTimer = 0;
}

void QtEventLoop::onQtTimer(int qtTimer) {
  auto it = byQtTimer_.find(qtTimer);
  if (it == byQtTimer_.end()) {
    host_->killTimer(qtTimer);  // a stale expiry of a timer already re-armed or cancelled
    return;
  }
  runTimerIfDue(it->second);
}

bool QtEventLoop::runTimerIfDue(Id id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  Timer& t = it->second;
  int64_t now = clock_.nowUs();
  if (t.dueUs > now) {
    // Qt's millisecond timer woke a little early, or the due time lies beyond one hop.
    arm(id, t);
    return false;
  }
  std::shared_ptr<Callback> cb = t.cb;
  if (t.intervalUs > 0) {
    // A late repeating timer fires once and keeps its rhythm; it does not burst to catch up.
    t.dueUs += t.intervalUs;
    if (t.dueUs <= now) t.dueUs = now + t.intervalUs;
    arm(id, t);
  } else {
    disarm(t);
    timers_.erase(it);
  }
  ++handlersRun_;
  (*cb)();
  return true;
}

// Handlers may add, cancel or re-enter; so the due set is taken first and each timer is looked
// at again right before its call. A timer added during this pass waits for the next one.
bool QtEventLoop::runDueTimers() {
  int64_t now = clock_.nowUs();
  std::vector<std::pair<int64_t, Id>> due;
  for (const auto& [id, t] : timers_)
    if (t.dueUs <= now) due.emplace_back(t.dueUs, id);
  std::sort(due.begin(), due.end());
  bool ran = false;
  for (const auto& [dueUs, id] : due) ran = runTimerIfDue(id) || ran;
  return ran;
}

int64_t QtEventLoop::nextDueUs() const {
  int64_t next = kNoTimerUs;
  for (const auto& [id, t] : timers_) next = std::min(next, t.dueUs);
  return next;
}

QtEventLoop::Id QtEventLoop::watchReadable(int fd, FdCallback cb) {
  Id id = nextId_++;
  auto w = std::make_shared<Watch>();
  w->fd = fd;
  w->cb = std::make_shared<FdCallback>(std::move(cb));
  if (!withoutQt_ && QAbstractEventDispatcher::instance() && fd >= 0) {
    w->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(w->notifier.get(), &QSocketNotifier::activated, host_.get(),
                     [this, id] { onReadable(id); });
  }
  watches_[id] = std::move(w);
  return id;
}

void QtEventLoop::onReadable(Id id) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  // Held for the call: the callback may cancel this very watch.
  std::shared_ptr<Watch> w = it->second;
  std::shared_ptr<FdCallback> cb = w->cb;
  short revents = readyEvents(w->fd);
  if (revents == 0) return;  // a handler pumping in between has already taken what was there
  ++handlersRun_;
  (*cb)(revents);
}

void QtEventLoop::cancel(Id id) {
  if (auto t = timers_.find(id); t != timers_.end()) {
    disarm(t->second);
    timers_.erase(t);
  }
  if (auto w = watches_.find(id); w != watches_.end()) {
    if (withoutQt_)
      (void)w->second->notifier.release();
    else if (w->second->notifier)
      w->second->notifier->setEnabled(false);
    watches_.erase(w);
  }
}

bool QtEventLoop::pumpUntil(int64_t deadlineUs) {
  const uint64_t before = handlersRun_;
  QAbstractEventDispatcher* dispatcher =
      withoutQt_ ? nullptr : QAbstractEventDispatcher::instance();
  if (!dispatcher) return pumpWithoutQt(deadlineUs);

  bool processed = dispatcher->processEvents(QEventLoop::AllEvents);
  runDueTimers();
  if (processed || handlersRun_ != before) return true;

  if (clock_.isVirtual()) {
    // Virtual time never waits: it jumps to whatever happens next.
    static_cast<platform::VirtualClock&>(clock_).advanceToUs(std::min(nextDueUs(), deadlineUs));
    runDueTimers();
    return handlersRun_ != before;
  }

  while (clock_.nowUs() < deadlineUs) {
    bool woke = false;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [&woke] { woke = true; });
    wake.start(static_cast<int>(msUntil(clock_.nowUs(), deadlineUs)));
    processed = dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    runDueTimers();
    if (handlersRun_ != before || (processed && !woke)) return true;
    // Only our own wake-up came (or nothing did): look at the clock again.
  }
  return false;
}

}  // namespace panel

namespace panel {

bool QtEventLoop::pollWatches(int64_t timeoutUs) {
  std::vector<Id> ids;
  std::vector<pollfd> fds;
  for (const auto& [id, w] : watches_) {
    ids.push_back(id);
    fds.push_back(pollfd{w->fd, POLLIN, 0});
  }
  timeoutUs = std::max<int64_t>(timeoutUs, 0);
  timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000),
                   static_cast<long>(timeoutUs % 1'000'000) * 1000L};
  if (ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0) return false;
  bool ran = false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto it = watches_.find(ids[i]);
    if (it == watches_.end()) continue;  // cancelled by an earlier handler
    std::shared_ptr<FdCallback> cb = it->second->cb;
    ++handlersRun_;
    (*cb)(fds[i].revents);
    ran = true;
  }
  return ran;
}

// Qt's part of the loop is missing (no dispatcher) or was left: the loop polls its own
// descriptors and runs its own timers, blocking until one of them is ready or the deadline.
bool QtEventLoop::pumpWithoutQt(int64_t deadlineUs) {
  bool ran = runDueTimers();
  ran = pollWatches(0) || ran;
  if (ran) return true;
  if (clock_.isVirtual()) {
    static_cast<platform::VirtualClock&>(clock_).advanceToUs(std::min(nextDueUs(), deadlineUs));
    return runDueTimers();
  }
  while (true) {
    const int64_t now = clock_.nowUs();
    if (now >= deadlineUs) return false;
    ran = pollWatches(std::min(nextDueUs(), deadlineUs) - now);
    ran = runDueTimers() || ran;
    if (ran) return true;
  }
}

}  // namespace panel
