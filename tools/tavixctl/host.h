// The tavixctl program: parses the command line, builds the host around one control (clock,
// loop, ports, prompts, site, and under --simulate the simulated unit), creates the control by
// its ProgID, prints its events, runs the calls and ends the control before returning, on every
// path: the ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and standard output going away
// stop after the current call, or press Stop Output during a ramp (status 128 + the signal, 141
// for the output).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/tavixctl/console.h"
#include "tools/tavixctl/host_environment.h"
#include "tools/tavixctl/options.h"

namespace tavixctl {

// Runs with the arguments that follow the program name; returns the exit status. The control
// has ended on return; its environment goes with the return unless `keep` takes it over.
int runTavixctl(const std::vector<std::string>& args, Console console,
                std::unique_ptr<HostEnvironment>* keep = nullptr);

// Runs with options already parsed.
int runHost(const Options& options, Console console,
            std::unique_ptr<HostEnvironment>* keep = nullptr);

}  // namespace tavixctl
