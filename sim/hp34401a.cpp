#include "sim/hp34401a.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

// A line that never ends is cut here, like the meter's input buffer.
constexpr size_t kMaxLineLength = 4096;

}  // namespace

Hp34401a::Hp34401a(platform::Clock& clock) : clock_(clock) {}

void Hp34401a::attached(platform::LoopbackWire& wire, const platform::SerialSettings& settings) {
  SerialDevice::attached(wire, settings);
  settings_ = settings;
  partial_.clear();
  rxFreeUs_ = busyUntilUs_ = txFreeUs_ = 0;
  gone_ = false;
}

void Hp34401a::detached() {
  SerialDevice::detached();
  partial_.clear();
}

int64_t Hp34401a::characterTimeUs() const {
  return wireTiming_ ? settings_.characterTimeUs() : 0;
}

void Hp34401a::receivedFromHost(std::string_view bytes) {
  if (gone_) return;
  const int64_t nowUs = clock_.nowUs();
  const int64_t characterUs = characterTimeUs();
  for (char c : bytes) {
    rxFreeUs_ = std::max(nowUs, rxFreeUs_) + characterUs;
    if (c != '\n') {
      if (partial_.size() < kMaxLineLength) partial_ += c;
      continue;
    }
    std::string line = std::exchange(partial_, {});
    if (!line.empty() && line.back() == '\r') line.pop_back();
    handleLine(line, rxFreeUs_);
    if (gone_) return;
  }
}

void Hp34401a::handleLine(const std::string& line, int64_t arrivedUs) {
  lines_.add(line);
  if (log_) log_(line);
  MeterModel::LineResult result = model_.execute(line);
  const int64_t doneUs = std::max(arrivedUs, busyUntilUs_) + result.busyUs;
  busyUntilUs_ = doneUs;
  if (result.answers.empty()) return;
  std::string text;
  for (const std::string& answer : result.answers) text += (text.empty() ? "" : ";") + answer;
  sendAnswer(text + terminator_, doneUs);
}

bool Hp34401a::take(int& count) {
  if (count == kAlways) return true;
  if (count <= 0) return false;
  --count;
  return true;
}

void Hp34401a::sendAnswer(std::string text, int64_t readyUs) {
  if (silent_ || take(drop_)) return;
  if (take(replace_)) text = replacement_;
  if (take(append_)) text += appended_;
  if (take(delay_)) readyUs += delayUs_;
  const size_t pieces = take(split_) ? static_cast<size_t>(std::max(pieces_, 1)) : 1;
  ++answersSent_;

  const int64_t characterUs = characterTimeUs();
  const size_t limit = vanishArmed_ ? std::min(vanishAfter_, text.size()) : text.size();
  const size_t pieceSize = std::max<size_t>(1, (text.size() + pieces - 1) / pieces);
  int64_t atUs = std::max(readyUs, txFreeUs_);
  for (size_t start = 0; start < limit; start += pieceSize) {
    if (start > 0) atUs += gapUs_;
    const std::string_view piece =
        std::string_view(text).substr(start, std::min(pieceSize, limit - start));
    if (characterUs == 0) {
      emit(piece, atUs);
      continue;
    }
    for (size_t i = 0; i < piece.size(); ++i) {
      atUs += characterUs;
      emit(piece.substr(i, 1), atUs);
    }
  }
  txFreeUs_ = atUs;
  if (vanishArmed_) {
    vanishArmed_ = false;
    vanish();
  }
}

void Hp34401a::emit(std::string_view bytes, int64_t atUs) {
  if (bytes.empty()) return;
  sendToHost(bytes, std::max<int64_t>(0, atUs - clock_.nowUs()));
}

void Hp34401a::vanish() {
  gone_ = true;
  partial_.clear();
  vanishFromHost();
}

}  // namespace sim
