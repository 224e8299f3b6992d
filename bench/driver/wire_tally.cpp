#include "bench/driver/wire_tally.h"

#include <cstdlib>
#include <vector>

namespace bench {
namespace {

constexpr int kBitsPerByte = 10;  // start, 8 data, stop
constexpr uint8_t kDataReplyCommands[] = {0x22, 0x2A, 0x2D, 0x31, 0x32};

}  // namespace

int replyBytes(uint8_t command) {
  for (uint8_t c : kDataReplyCommands)
    if (c == command) return 3;
  return 2;
}

void WireTally::addLogLine(const std::string& line) {
  std::vector<long> bytes;
  const char* p = line.c_str();
  while (*p) {
    char* end = nullptr;
    const long b = std::strtol(p, &end, 10);
    if (end == p || b < 0 || b > 255) return;
    bytes.push_back(b);
    p = end;
    if (*p == ',') ++p;
  }
  if (bytes.size() < 2) return;
  ++frames;
  bytesOut += static_cast<int64_t>(bytes.size());
  bytesBack += replyBytes(static_cast<uint8_t>(bytes[0]));
}

double WireTally::wireSeconds(int baud) const {
  return static_cast<double>((bytesOut + bytesBack) * kBitsPerByte) / baud;
}

double WireTally::replySeconds(int baud) const {
  return static_cast<double>(bytesBack * kBitsPerByte) / baud;
}

}  // namespace bench
