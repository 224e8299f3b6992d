#include "bench/support/pty_peers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace bench {
namespace {

void makeRaw(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

bool readFull(int fd, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, buf + got, n - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

Peer startSimulator(const std::string& binary, const std::vector<std::string>& options) {
  std::vector<std::string> args = {binary};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  Peer p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  p.stdinFd = in[1];
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') p.device += c;
  close(out[0]);
  if (p.device.empty()) throw std::runtime_error("tavix-sim printed no device");
  return p;
}

Peer startBareResponder() {
  Peer p;
  p.masterFd = posix_openpt(O_RDWR | O_NOCTTY);
  if (p.masterFd < 0 || grantpt(p.masterFd) != 0 || unlockpt(p.masterFd) != 0)
    throw std::runtime_error("posix_openpt");
  p.device = ptsname(p.masterFd);
  makeRaw(p.masterFd);
  p.pid = fork();
  if (p.pid == 0) {
    char frame[4];
    const char reply[2] = {0x00, 0x2B};
    while (readFull(p.masterFd, frame, 4))
      if (write(p.masterFd, reply, 2) != 2) break;
    _exit(0);
  }
  return p;
}

void stop(Peer& peer) {
  if (peer.stdinFd >= 0) close(peer.stdinFd);
  if (peer.pid > 0) {
    kill(peer.pid, SIGTERM);
    waitpid(peer.pid, nullptr, 0);
  }
  if (peer.masterFd >= 0) close(peer.masterFd);
  peer = Peer{};
}

int openRaw(const std::string& device) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) throw std::runtime_error("open " + device);
  makeRaw(fd);
  return fd;
}

}  // namespace bench
