#include <iostream>
#include <string>
#include <vector>

#include "tools/verify/program.h"

int main(int argc, char** argv) {
  return verify::runVerify(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
