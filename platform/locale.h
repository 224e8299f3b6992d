// The user's number conventions, from the C library's locale (LC_NUMERIC of the environment),
// read without changing the process-wide locale that our own number parsing relies on.
#pragma once

#include <string>

namespace platform {

// "." or "," (or whatever the user's locale uses).
std::string userDecimalSeparator();

}  // namespace platform
