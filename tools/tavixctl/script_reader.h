// CALLs from a script: one a line; blank lines and lines starting with # are skipped. The whole
// script is read before anything runs, so that every call can be checked first.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tavixctl {

std::vector<std::string> readCalls(std::istream& in);

// Reads the script at `path` ("-" is `stdinStream`); false, with the reason, when it cannot.
bool readScript(const std::string& path, std::istream& stdinStream, std::vector<std::string>* calls,
                std::string* why);

}  // namespace tavixctl
