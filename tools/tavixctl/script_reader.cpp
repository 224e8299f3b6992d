#include "tools/tavixctl/script_reader.h"

#include <fstream>

#include "tools/tavixctl/text_util.h"

namespace tavixctl {

std::vector<std::string> readCalls(std::istream& in) {
  std::vector<std::string> calls;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view call = trim(line);
    if (call.empty() || call.front() == '#') continue;
    calls.emplace_back(call);
  }
  return calls;
}

bool readScript(const std::string& path, std::istream& stdinStream, std::vector<std::string>* calls,
                std::string* why) {
  std::vector<std::string> read;
  if (path == "-") {
    read = readCalls(stdinStream);
  } else {
    std::ifstream file(path);
    if (!file) {
      *why = "cannot read script " + path;
      return false;
    }
    read = readCalls(file);
    if (file.bad()) {
      *why = "error reading script " + path;
      return false;
    }
  }
  calls->insert(calls->end(), read.begin(), read.end());
  return true;
}

}  // namespace tavixctl
