// The user's number conventions, from the C library's locale (LC_NUMERIC of the environment),
// read without changing the process-wide locale. Our own numbers never follow that locale (a Qt
// program runs in the user's): they are read and written in the C form and take the user's
// separator only where a readout asks for it.
#pragma once

#include <string>

namespace platform {

// "." or "," (or whatever the user's locale uses).
std::string userDecimalSeparator();

}  // namespace platform
