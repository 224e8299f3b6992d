// CALLs from a script: one a line; blank lines and lines starting with # are skipped. The whole
// script is read and every call checked before anything runs, so that a mistake on a late line
// cannot leave the instrument half-way through a sequence.
//
// The script is read as a stream, a line at a time, and never held beyond its calls: a line
// longer than kMaxScriptLine, a script whose calls pass kMaxScriptCalls bytes, and a line that
// is not text (a control character other than a tab, or a NUL) end the reading with an error
// that names the line. Standard input, a pipe or a device such as /dev/zero therefore cannot
// make the program grow without end.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace tavixctl {

inline constexpr size_t kMaxScriptLine = 64 * 1024;
inline constexpr size_t kMaxScriptCalls = 16 * 1024 * 1024;

// Reads the calls of `in`; false, with the reason, at the first line that cannot be a call.
bool readCalls(std::istream& in, std::vector<std::string>* calls, std::string* why);

// Reads the script at `path` ("-" is `stdinStream`); false, with the reason, when it cannot.
bool readScript(const std::string& path, std::istream& stdinStream, std::vector<std::string>* calls,
                std::string* why);

}  // namespace tavixctl
