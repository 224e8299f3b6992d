// The tavix-verify program: its commands (run, report, list) over the options, with the host
// for a run built around the driver and DMM controls, created by their ProgIDs, on the simulated
// instruments or on the devices named. Ctrl+C and SIGTERM (SIGHUP, SIGQUIT) end a run after
// the calibrator's output has gone off; every point measured so far stays stored.
//
//   exit status   0 complete and every measured point passed (as left when adjusted)
//                 1 complete, with points out of their limits
//                 2 the command line or the procedure file is not right
//                 3 the run could not go on (instruments, store); the points so far are kept
//                 128 + the signal when interrupted
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace verify {

inline constexpr int kExitPassed = 0;
inline constexpr int kExitPointsFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitRunFailed = 3;

int runVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The file a procedure argument names: itself when it exists, else the shipped procedure of
// that name in the data folder's procedures/.
std::string procedurePath(const std::string& argument);

}  // namespace verify
