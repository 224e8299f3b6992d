// Peers on real pseudo-terminals for the benchmarks: the simulated unit served by the tavix-sim
// program, and a bare responder process that answers every 4 bytes with 2.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

struct Peer {
  pid_t pid = -1;
  int stdinFd = -1;    // closing it ends tavix-sim
  std::string device;  // the pseudo-terminal to open
  int masterFd = -1;   // bare responder: our end's master (kept for the child's lifetime)
};

// Starts tavix-sim with `options` and reads the device path from its first line.
Peer startSimulator(const std::string& binary, const std::vector<std::string>& options = {});
// Forks a child that reads 4 bytes and writes 2 back, forever, on a fresh pty pair.
Peer startBareResponder();
void stop(Peer& peer);

// Opens a pty slave raw for the bare loop.
int openRaw(const std::string& device);

}  // namespace bench
