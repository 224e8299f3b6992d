// The result of a run of operations that all run even after one of them fails: the first failure
// is the one reported, so a later failure never hides the cause.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "driver/error_codes.h"

namespace driver {

class FirstFailure {
 public:
  void note(uint8_t r) {
    if (result_ == kErrNone) result_ = r;
  }
  uint8_t result() const { return result_; }

 private:
  uint8_t result_ = kErrNone;
};

// The results must already have been computed in the order the operations ran.
inline uint8_t firstFailure(std::initializer_list<uint8_t> results) {
  FirstFailure first;
  for (uint8_t r : results) first.note(r);
  return first.result();
}

}  // namespace driver
