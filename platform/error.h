// A failure of the operating system or of one of our own platform layers: a number and a text,
// as the traces of the controls show them ("system error 2: No such file or directory").
#pragma once

#include <string>

namespace platform {

struct Error {
  int number = 0;
  std::string description;

  explicit operator bool() const { return number != 0; }
  static Error none() { return {}; }
  // The current errno with its text.
  static Error fromErrno(int err);
};

// Numbers of our own for failures the operating system does not name.
enum ErrorNumber : int {
  kErrInvalidPortNumber = 8002,
  kErrPortAlreadyOpen = 8005,
  kErrPortNotOpen = 8018,
  kErrInvalidSettings = 380,
};

}  // namespace platform
