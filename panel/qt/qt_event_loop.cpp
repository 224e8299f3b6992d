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
    : clock_(clock),
      host_(std::make_unique<TimerHost>(*this)),
      timers_({.scheduled = [this](Id id, int64_t dueUs) { arm(id, dueUs); },
               .removed = [this](Id id) { disarm(id); }}) {}

QtEventLoop::~QtEventLoop() {
  while (!qtTimerOf_.empty()) disarm(qtTimerOf_.begin()->first);
  // Once Qt is left, its notifiers are not ours to destroy any more (that would call Qt).
  if (withoutQt_)
    for (auto& [id, w] : watches_) (void)w->notifier.release();
  watches_.clear();
}

void QtEventLoop::leaveQt() {
  withoutQt_ = true;
  // The Qt timers and notifiers are simply forgotten: Qt's events are never processed again.
  qtTimerOf_.clear();
  byQtTimer_.clear();
}

QtEventLoop::Id QtEventLoop::callAt(int64_t dueUs, Callback cb) {
  Id id = nextId_++;
  timers_.add(id, dueUs, 0, counted(std::move(cb)));
  return id;
}

QtEventLoop::Id QtEventLoop::every(uint32_t intervalMs, Callback cb) {
  Id id = nextId_++;
  timers_.addEvery(id, clock_.nowUs(), intervalMs, counted(std::move(cb)));
  return id;
}

QtEventLoop::Callback QtEventLoop::counted(Callback cb) {
  return [this, cb = std::move(cb)] {
    ++handlersRun_;
    cb();
  };
}

void QtEventLoop::arm(Id id, int64_t dueUs) {
  disarm(id);
  // Without an event dispatcher Qt cannot run timers; pumpUntil still runs them when due.
  if (withoutQt_ || !QAbstractEventDispatcher::instance()) return;
  int ms = static_cast<int>(msUntil(clock_.nowUs(), dueUs));
  int qtTimer = host_->startTimer(ms, Qt::PreciseTimer);
  if (qtTimer == 0) return;
  qtTimerOf_[id] = qtTimer;
  byQtTimer_[qtTimer] = id;
}

void QtEventLoop::disarm(Id id) {
  auto it = qtTimerOf_.find(id);
  if (it == qtTimerOf_.end()) return;
  if (!withoutQt_) host_->killTimer(it->second);
  byQtTimer_.erase(it->second);
  qtTimerOf_.erase(it);
}

void QtEventLoop::onQtTimer(int qtTimer) {
  auto it = byQtTimer_.find(qtTimer);
  if (it == byQtTimer_.end()) {
    host_->killTimer(qtTimer);  // a stale expiry of a timer already re-armed or cancelled
    return;
  }
  timers_.runIfDue(it->second, clock_.nowUs());
}

// Each timer is weighed against the clock as it is right before its call, as when a Qt timer
// wakes it on its own.
bool QtEventLoop::runDueTimers() {
  bool ran = false;
  for (Id id : timers_.dueAt(clock_.nowUs())) ran = timers_.runIfDue(id, clock_.nowUs()) || ran;
  return ran;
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
  timers_.cancel(id);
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
    static_cast<platform::VirtualClock&>(clock_).advanceToUs(std::min(timers_.nextDueUs(), deadlineUs));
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
    static_cast<platform::VirtualClock&>(clock_).advanceToUs(std::min(timers_.nextDueUs(), deadlineUs));
    return runDueTimers();
  }
  while (true) {
    const int64_t now = clock_.nowUs();
    if (now >= deadlineUs) return false;
    ran = pollWatches(std::min(timers_.nextDueUs(), deadlineUs) - now);
    ran = runDueTimers() || ran;
    if (ran) return true;
  }
}

}  // namespace panel
