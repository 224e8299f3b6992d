// The fuzzer's bytes read from the front as small values, so that a seed written by hand reads
// as the calls and answers it stands for. Past the end every value is zero.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  size_t remaining() const { return empty() ? 0 : size_ - pos_; }

  uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  bool flag() { return byte() & 1; }
  uint16_t u16() {
    uint16_t hi = byte();
    return static_cast<uint16_t>(hi << 8 | byte());
  }
  int32_t i32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return static_cast<int32_t>(v);
  }
  // One of `count` choices.
  unsigned pick(unsigned count) { return count == 0 ? 0 : byte() % count; }
  // `n` bytes as they come (fewer at the end of the input).
  std::string bytes(size_t n) {
    std::string out;
    while (out.size() < n && !empty()) out += static_cast<char>(byte());
    return out;
  }
  // A length byte, then that many bytes.
  std::string text() { return bytes(byte()); }
  // The rest of the input.
  std::string rest() { return bytes(remaining()); }

  // A selector byte: below 0x20 one of the doubles that break careless arithmetic, below 0x80
  // a small signed value in hundredths, otherwise the next eight bytes as they are.
  double real() {
    static const double kExtremes[] = {
        0.0,
        -0.0,
        1e300,
        -1e300,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
        -std::numeric_limits<double>::min(),
        1e-300,
        9.2233720368547758e18,
        -9.2233720368547758e18,
        4294967296.0,
        2147483648.0,
        -2147483649.0,
        65536.0,
        1e10,
        -1e10,
        1000,
        -1000,
        1100,
        10,
        -10,
        0.5,
        1e-9,
        1e6,
        -1e6,
        std::numeric_limits<double>::epsilon(),
    };
    const uint8_t sel = byte();
    if (sel < 0x20) return kExtremes[sel];
    if (sel < 0x80) return static_cast<int16_t>(u16()) / 100.0;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace fuzz
