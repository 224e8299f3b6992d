// The simulated HP34401A's SCPI interpreter: any bytes as the lines the PC sends, to a meter
// whose readings see in turn an ordinary value, an overload and values no meter shows. Every answer
// must be one line, and the interpreter must never crash or loop.
//
//   input   the bytes on the meter's receive line (lines end in LF)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "sim/hp34401a.h"
#include "sim/meter_scpi.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: '%s'\n", what, text.c_str());
  std::abort();
}

void parseLines(std::string_view input) {
  while (!input.empty()) {
    size_t nl = input.find('\n');
    std::string_view line = input.substr(0, nl);
    input.remove_prefix(nl == std::string_view::npos ? input.size() : nl + 1);
    std::vector<std::string> path;
    for (const std::string& unit : sim::splitUnits(line)) {
      std::optional<sim::ScpiUnit> parsed = sim::parseUnit(unit, path);
      if (!parsed) continue;
      if (!parsed->common && parsed->nodes.empty()) fail("a unit without a header", unit);
      sim::HeaderPattern("[SENSe:]VOLTage[:DC]:RANGe[:UPPer]").matches(parsed->nodes);
      for (const sim::ScpiParam& p : parsed->params) sim::keywordIs(p, "MINimum");
    }
  }
}

void runMeter(std::string_view input) {
  platform::VirtualClock clock;
  sim::Hp34401a meter(clock);
  // Each reading the meter takes sees the next of these at its terminals.
  static const double kReadings[] = {1.2345,
                                     1e300,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     -std::numeric_limits<double>::infinity(),
                                     -0.0,
                                     std::numeric_limits<double>::denorm_min()};
  size_t next = 0;
  meter.setReadingSource([&] { return kReadings[next++ % std::size(kReadings)]; });
  std::string answers;
  meter.setOutput([&](std::string_view bytes, int64_t) { answers += bytes; });
  meter.receive(input);
  // Answers are lines: CR LF ends each one and no line feed breaks one.
  std::string_view rest = answers;
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) fail("an answer without its end", std::string(rest));
    std::string_view answer = rest.substr(0, end);
    if (answer.find('\n') != std::string_view::npos)
      fail("an answer broken over lines", std::string(answer));
    rest.remove_prefix(end + 2);
  }
  if (meter.model().errors().size() > sim::MeterModel::kErrorQueueSize)
    fail("the error queue grew past its size", std::to_string(meter.model().errors().size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  parseLines(input);
  runMeter(input);
  return 0;
}
