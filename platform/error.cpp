/*
 * Builds an Error from an errno value together with the C library's text for it.
 */
#include "platform/error.h"

#include <cstring>

namespace platform {

Error Error::fromErrno(int err) {
  return Error{err, std::strerror(err)};
}

}  // namespace platform
