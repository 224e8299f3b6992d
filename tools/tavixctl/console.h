// The streams of the program, passed down so that tests can capture them.
#pragma once

#include <istream>
#include <ostream>

namespace tavixctl {

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // The descriptor under `out` when it is the process's own (standard output), else -1.
  int outFd = -1;
};

// Exit status of the program.
enum ExitStatus : int {
  kExitOk = 0,          // every call ran, whatever result codes it returned
  kExitCallFailed = 1,  // a call raised an automation error (or the control could not be made)
  kExitUsage = 2,       // bad command line or CALL: nothing was run
  // Ended by a signal: 128 + the signal (129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 143 SIGTERM);
  // 141 (as for SIGPIPE) when standard output went away.
};

}  // namespace tavixctl
