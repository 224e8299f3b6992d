#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/tavixctl/host.h"

int main(int argc, char** argv) {
  // Outlives the per-thread state of the control libraries, which is destroyed first at exit
  // and may still hold a port on this loop and simulated unit.
  static std::unique_ptr<tavixctl::HostEnvironment> environment;
  std::vector<std::string> args(argv + 1, argv + argc);
  return tavixctl::runTavixctl(args, {std::cin, std::cout, std::cerr, STDOUT_FILENO}, &environment);
}
