#include "platform/serial_port.h"

namespace platform {

bool appendBounded(std::string& buffer, std::string_view bytes) {
  const size_t total = buffer.size() + bytes.size();
  if (total <= kReceiveBufferBytes) {
    buffer.append(bytes);
    return false;
  }
  if (bytes.size() >= kReceiveBufferBytes) {
    buffer.assign(bytes.substr(bytes.size() - kReceiveBufferBytes));
  } else {
    buffer.erase(0, total - kReceiveBufferBytes);
    buffer.append(bytes);
  }
  return true;
}

}  // namespace platform
