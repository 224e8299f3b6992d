#include "tools/tavixctl/script_reader.h"

#include <filesystem>
#include <fstream>

#include "tools/tavixctl/text_util.h"

namespace tavixctl {
namespace {

enum class LineRead { Line, End, TooLong, NotText };

// One line without its line feed, at most kMaxScriptLine bytes; the rest of a longer line is
// never read.
LineRead readLine(std::streambuf& in, std::string* line) {
  line->clear();
  using Traits = std::streambuf::traits_type;
  for (;;) {
    const Traits::int_type c = in.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof()))
      return line->empty() ? LineRead::End : LineRead::Line;
    const char ch = Traits::to_char_type(c);
    if (ch == '\n') return LineRead::Line;
    // A carriage return is part of a line ending; tabs separate arguments like spaces.
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte < 0x20 && ch != '\t' && ch != '\r') || byte == 0x7f) return LineRead::NotText;
    if (line->size() == kMaxScriptLine) return LineRead::TooLong;
    line->push_back(ch);
  }
}

}  // namespace

bool readCalls(std::istream& in, std::vector<std::string>* calls, std::string* why) {
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return true;
  std::string line;
  size_t total = 0;
  for (size_t number = 1;; ++number) {
    const LineRead got = readLine(*buffer, &line);
    const std::string where = "line " + std::to_string(number);
    switch (got) {
      case LineRead::End:
        return true;
      case LineRead::TooLong:
        *why = where + " is longer than " + std::to_string(kMaxScriptLine) + " bytes";
        return false;
      case LineRead::NotText:
        *why = where + " is not text (it holds a control character)";
        return false;
      case LineRead::Line:
        break;
    }
    std::string_view call = trim(line);
    if (call.empty() || call.front() == '#') continue;
    total += call.size();
    if (total > kMaxScriptCalls) {
      *why = where + ": the script's calls pass " + std::to_string(kMaxScriptCalls) + " bytes";
      return false;
    }
    calls->emplace_back(call);
  }
}

bool readScript(const std::string& path, std::istream& stdinStream, std::vector<std::string>* calls,
                std::string* why) {
  std::vector<std::string> read;
  std::string problem;
  bool good;
  if (path == "-") {
    good = readCalls(stdinStream, &read, &problem);
  } else {
    std::error_code ec;
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path, ec)) {
      *why = "cannot read script " + path;
      return false;
    }
    good = readCalls(file, &read, &problem);
    if (good && file.bad()) {
      *why = "error reading script " + path;
      return false;
    }
  }
  if (!good) {
    *why = "script " + path + ": " + problem;
    return false;
  }
  calls->insert(calls->end(), read.begin(), read.end());
  return true;
}

}  // namespace tavixctl
