#include "platform/posix_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

namespace platform {

namespace {

// How long write() waits for room in a full transmit queue before it gives up.
constexpr int kTransmitWaitMs = 100;

struct BaudConstant {
  int baud;
  speed_t speed;
};

// Only the constants this system defines; SerialSettings::parse limits rates to this family.
constexpr BaudConstant kBaudConstants[] = {
    {50, B50},           {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},         {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},       {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600},     {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

bool speedFor(int baud, speed_t* speed) {
  for (const auto& c : kBaudConstants)
    if (c.baud == baud) {
      *speed = c.speed;
      return true;
    }
  return false;
}

Error withContext(int err, const std::string& context) {
  Error e = Error::fromErrno(err);
  e.description += " (" + context + ")";
  return e;
}

// Raw bytes, no flow control, reads that return at once; the rest from the settings text.
Error configure(int fd, const SerialSettings& s) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return withContext(errno, "not a serial device");
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
#ifdef CRTSCTS
  t.c_cflag &= ~CRTSCTS;
#endif
#ifdef CMSPAR
  t.c_cflag &= ~CMSPAR;
#endif
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR);

  switch (s.dataBits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  if (s.stopBits == 2) t.c_cflag |= CSTOPB;
  switch (s.parity) {
    case 'e':
      t.c_cflag |= PARENB;
      break;
    case 'o':
      t.c_cflag |= PARENB | PARODD;
      break;
#ifdef CMSPAR
    case 'm':
      t.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 's':
      t.c_cflag |= PARENB | CMSPAR;
      break;
#else
    case 'm':
    case 's':
      return Error{EINVAL, "Invalid argument (mark and space parity not supported)"};
#endif
    default:
      break;
  }
  if (s.parity != 'n') t.c_iflag |= INPCK;

  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  speed_t speed;
  if (!speedFor(s.baud, &speed))
    return Error{EINVAL,
                 "Invalid argument (baud rate " + std::to_string(s.baud) + " not supported here)"};
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0 || tcsetattr(fd, TCSANOW, &t) != 0)
    return withContext(errno, "settings " + s.text() + " not accepted");
  tcflush(fd, TCIFLUSH);
  return Error::none();
}

class PosixSerialPort final : public SerialPort {
 public:
  PosixSerialPort(EventLoop& loop, int fd, std::string path)
      : loop_(loop), loopAlive_(loop.lifetime()), fd_(fd), path_(std::move(path)) {
    readCounters(&counters_);
    watchId_ = loop_.watchReadable(fd_, [this](short revents) { onReadable(revents); });
  }

  ~PosixSerialPort() override {
    if (!loopAlive_.expired()) {
      loop_.cancel(watchId_);
      if (deliveryCall_) loop_.cancel(deliveryCall_);
    }
    ::close(fd_);  // also drops the exclusive lock
  }

  Error write(std::string_view bytes) override {
    if (gone_) return Error{EIO, "Input/output error (the device has gone away)"};
    auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
        pollfd p{fd_, POLLOUT, 0};
        if (waited >= kTransmitWaitMs || poll(&p, 1, kTransmitWaitMs - waited) == 0) {
          queued_.push_back(kEvTxFull);
          scheduleDelivery();
          return Error{EAGAIN, "Transmit buffer full"};
        }
        continue;  // room, an error to be read by the next write, or a signal
      }
      return Error::fromErrno(n < 0 ? errno : EIO);
    }
    return Error::none();
  }

  // Also reads what the driver holds, for hosts that wait without pumping the loop.
  std::string takeInput() override {
    if (!gone_) {
      collect(0);
      scheduleDelivery();
    }
    return std::exchange(input_, {});
  }

  bool waitReadable(int64_t deadlineUs) override {
    if (!input_.empty()) return true;
    if (gone_ || loopAlive_.expired()) return false;
    Clock& clock = loop_.clock();
    while (input_.empty() && !gone_) {
      collect(0);
      if (!input_.empty()) break;
      int64_t leftUs = deadlineUs - clock.nowUs();
      if (leftUs <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (clock.isVirtual()) {
        // Virtual time cannot pass in poll(): look once, then let the time go by.
        if (poll(&p, 1, 0) > 0) collect(p.revents);
        if (input_.empty()) static_cast<VirtualClock&>(clock).advanceToUs(deadlineUs);
        break;
      }
      int timeoutMs = static_cast<int>(std::min<int64_t>((leftUs + 999) / 1000, 60'000));
      int n = poll(&p, 1, timeoutMs);
      if (n < 0 && errno != EINTR) break;
      if (n > 0) collect(p.revents);
    }
    scheduleDelivery();
    return !input_.empty();
  }

  void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
  const std::string& deviceName() const override { return path_; }

 private:
#ifdef __linux__
  using Counters = serial_icounter_struct;
#else
  struct Counters {};
#endif

  // False where the driver keeps no error counters (pseudo-terminals, most non-Linux systems).
  bool readCounters(Counters* c) {
#if defined(__linux__) && defined(TIOCGICOUNT)
    if (!haveCounters_) return false;
    if (ioctl(fd_, TIOCGICOUNT, c) == 0) return true;
    haveCounters_ = false;
#endif
    return false;
  }

  // Error conditions the driver counted since the last look, queued as events.
  void queueErrorEvents() {
#ifdef __linux__
    Counters now{};
    if (!readCounters(&now)) return;
    struct Row {
      int Counters::*field;
      int event;
    };
    static constexpr Row kRows[] = {
        {&Counters::brk, kEvBreak},       {&Counters::frame, kEvFrame},
        {&Counters::overrun, kEvOverrun}, {&Counters::buf_overrun, kEvRxOver},
        {&Counters::parity, kEvRxParity},
    };
    for (const Row& r : kRows)
      if (now.*r.field != counters_.*r.field) queued_.push_back(r.event);
    counters_ = now;
#endif
  }

  // Reads everything the driver holds; notes error conditions and a hang-up for the handler.
  // True when bytes arrived.
  bool collect(short revents) {
    bool goneNow = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    bool arrived = false;
    char buf[4096];
    while (true) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        // Read on even when full: bytes left in the driver keep the descriptor readable.
        if (appendBounded(input_, std::string_view(buf, static_cast<size_t>(n))) &&
            (queued_.empty() || queued_.back() != kEvRxOver))
          queued_.push_back(kEvRxOver);
        arrived = true;
        continue;
      }
      // With VMIN=0 a read returns 0 when nothing is waiting; a hang-up shows in revents.
      if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR) continue;
      goneNow = true;  // EIO: the other end of a pseudo-terminal closed, an adapter unplugged
      break;
    }
    queueErrorEvents();
    if (goneNow && !gone_) {
      // Stop watching at once: a hung-up descriptor stays readable forever, and a handler that
      // pumps again must not see this hang-up twice.
      gone_ = true;
      goneReportDue_ = true;
      if (!loopAlive_.expired()) loop_.cancel(watchId_);
    }
    return arrived;
  }

  void onReadable(short revents) {
    deliver(collect(revents));
  }

  // Events noticed outside the loop's own call reach the handler through the loop.
  void scheduleDelivery() {
    if (deliveryCall_ || (queued_.empty() && !goneReportDue_) || loopAlive_.expired()) return;
    deliveryCall_ = loop_.callAt(loop_.clock().nowUs(), [this] {
      deliveryCall_ = 0;
      deliver(false);
    });
  }

  // Error events first, then the arrival they belong to, then a hang-up.
  void deliver(bool arrived) {
    if (deliveryCall_ && !loopAlive_.expired()) loop_.cancel(deliveryCall_);
    deliveryCall_ = 0;
    std::vector<int> events = std::exchange(queued_, {});
    if (arrived) events.push_back(kEvReceive);
    if (std::exchange(goneReportDue_, false)) events.push_back(kEvDcb);

    std::weak_ptr<void> alive = alive_;
    for (int event : events) {
      if (EventHandler handler = handler_) handler(event);
      if (alive.expired()) return;  // the handler closed the port
    }
  }

  EventLoop& loop_;
  std::weak_ptr<void> loopAlive_;
  int fd_;
  std::string path_;
  EventLoop::Id watchId_ = 0;
  EventLoop::Id deliveryCall_ = 0;
  EventHandler handler_;
  std::string input_;
  std::vector<int> queued_;
  bool gone_ = false;
  bool goneReportDue_ = false;
  bool haveCounters_ = true;
  Counters counters_{};
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<SerialPort> openPosixSerialPort(EventLoop& loop, const std::string& path,
                                                const SerialSettings& settings, Error* err) {
  Error ignored;
  Error& e = err ? *err : ignored;
  e = Error::none();

  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    e = Error::fromErrno(errno);
    return nullptr;
  }
  // The lock belongs to this open file, so even a second open in this process is refused.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int lockErr = errno;
    ::close(fd);
    e = lockErr == EWOULDBLOCK ? Error{kErrPortAlreadyOpen, "Port in use (" + path + ")"}
                               : Error::fromErrno(lockErr);
    return nullptr;
  }
  if (Error c = configure(fd, settings)) {
    ::close(fd);
    e = c;
    return nullptr;
  }
  return std::make_unique<PosixSerialPort>(loop, fd, path);
}

}  // namespace platform
