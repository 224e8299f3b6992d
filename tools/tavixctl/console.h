// The streams of the program, passed down so that tests can capture them.
#pragma once

#include <istream>
#include <ostream>

namespace tavixctl {

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// Exit status of the program.
enum ExitStatus : int {
  kExitOk = 0,          // every call ran, whatever result codes it returned
  kExitCallFailed = 1,  // a call raised an automation error (or the control could not be made)
  kExitUsage = 2,       // bad command line or CALL: nothing was run
};

}  // namespace tavixctl
