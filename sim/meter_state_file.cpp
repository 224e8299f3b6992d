#include "sim/meter_state_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace sim {
namespace {

const MeterFunctionInfo* functionNamed(const std::string& name) {
  for (const auto& info : meterFunctions())
    if (name == info.confName) return &info;
  return nullptr;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

struct Entry {
  MeterFunction function;
  double range;
  MeterErrors::Adjustment adjustment;
};

}  // namespace

bool loadMeterState(const std::string& path, MeterModel& meter, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    if (errno == ENOENT) return true;
    *why = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  long count = meter.calibrationCount();
  std::vector<Entry> entries;
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword.front() == '#') continue;
    auto fail = [&](const std::string& what) {
      *why = path + ":" + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    std::string rest;
    if (keyword == "count") {
      if (!(words >> count) || count < 0 || (words >> rest)) return fail("expected count N");
    } else if (keyword == "adjust") {
      std::string name;
      Entry e{};
      if (!(words >> name >> e.range >> e.adjustment.offset >> e.adjustment.gain) ||
          (words >> rest))
        return fail("expected adjust FUNCTION RANGE OFFSET GAIN");
      const MeterFunctionInfo* info = functionNamed(name);
      if (!info || !std::isfinite(e.range) || !std::isfinite(e.adjustment.offset) ||
          !std::isfinite(e.adjustment.gain) || e.adjustment.gain <= 0)
        return fail("invalid adjustment of " + name);
      e.function = info->id;
      entries.push_back(e);
    } else {
      return fail("unknown entry " + keyword);
    }
  }
  if (in.bad()) {
    *why = "cannot read " + path;
    return false;
  }
  meter.setCalibrationCount(count);
  for (const Entry& e : entries) meter.accuracy().setAdjustment(e.function, e.range, e.adjustment);
  return true;
}

bool saveMeterState(const std::string& path, const MeterModel& meter, std::string* why) {
  std::ostringstream text;
  text << "# simulated HP34401A: calibration count and adjustments\n";
  text << "count " << meter.calibrationCount() << "\n";
  for (const auto& [key, a] : meter.accuracy().adjustments()) {
    const auto& info = meterFunction(static_cast<MeterFunction>(key.first));
    text << "adjust " << info.confName << " " << number(key.second) << " " << number(a.offset)
         << " " << number(a.gain) << "\n";
  }
  // Written beside the file and renamed over it, so that a crash leaves the old state whole.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << text.str();
    out.flush();
    if (!out) {
      *why = "cannot write " + temporary + ": " + std::strerror(errno);
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    *why = "cannot replace " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace sim
