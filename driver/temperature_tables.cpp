#include "driver/temperature_tables.h"

#include <cmath>
#include <limits>

#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/host_form.h"
#include "driver/settings.h"
#include "platform/locations.h"
#include "platform/prompts.h"
#include "platform/text_file.h"

namespace driver {
namespace {

struct TableKind {
  const char* key;
  double scale;
};
// Thermocouple values are written in millivolts and kept in volts.
constexpr TableKind kTableKinds[kConversionTableCount] = {
    {"\"KVPT1\"", 1},     {"\"KVTCB\"", 0.001}, {"\"KVTCE\"", 0.001},
    {"\"KVTCJ\"", 0.001}, {"\"KVTCK\"", 0.001}, {"\"KVTCN\"", 0.001},
    {"\"KVTCR\"", 0.001}, {"\"KVTCS\"", 0.001}, {"\"KVTCT\"", 0.001},
};

// A correct file of nine full tables is about a megabyte; beyond this nothing is read, so a
// runaway file cannot hold up initialisation or fill the memory.
constexpr size_t kMaxFileBytes = size_t{8} << 20;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The bisection over the `from` column and the line through the two points it ends between;
// past either end the line through the first or last two points.
double interpolate(const std::vector<ConversionPoint>& points, double ConversionPoint::*from,
                   double ConversionPoint::*to, double x) {
  if (points.empty() || std::isnan(x)) return kNotANumber;
  size_t lo = 0, hi = points.size() - 1;
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo + 1) / 2;
    const double m = points[mid].*from;
    const bool below = m <= x, above = x <= m;
    if (!below && !above) return kNotANumber;  // a point that is no number
    if (below) lo = mid;
    if (above) hi = mid;
  }
  const ConversionPoint& a = points[lo];
  const ConversionPoint& b = points[hi];
  if (lo == hi) return a.*to;
  return a.*to + (b.*to - a.*to) * (x - a.*from) / (b.*from - a.*from);
}

}  // namespace

ConversionTables::ConversionTables() {
  for (int k = 0; k < kConversionTableCount; ++k) {
    tables_[k].key = kTableKinds[k].key;
    tables_[k].scale = kTableKinds[k].scale;
  }
}

void ConversionTables::load(std::string_view text) {
  for (ConversionTable& t : tables_) t.points.clear();
  ConversionTable* current = nullptr;
  std::string_view previousKey;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const size_t c1 = line.find(',');
    const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
    const size_t c3 = c2 == std::string_view::npos ? c2 : line.find(',', c2 + 1);
    if (c3 == std::string_view::npos) return;
    const std::string_view key = line.substr(0, c1);
    if (key != previousKey) {
      current = nullptr;
      for (ConversionTable& t : tables_)
        if (t.key == key) current = &t;
      if (current) current->points.clear();
      previousKey = key;
    }
    if (!current) continue;
    if (current->points.size() >= kMaxConversionPoints) return;
    const double t = TextToNumber(std::string(line.substr(c2 + 1, c3 - c2 - 1)));
    const double v = TextToNumber(std::string(line.substr(c3 + 1)));
    current->points.push_back({t, v * current->scale});
  }
}

bool ConversionTables::loadFile(const std::string& path) {
  std::string text;
  bool cut = false;
  if (platform::readTextFileHead(path, kMaxFileBytes, text, cut)) {
    load({});
    return false;
  }
  // The line the limit cut through is not read: its last number would be a different one.
  if (cut) text.resize(text.rfind('\n') + 1);
  load(text);
  return true;
}

const ConversionTable* ConversionTables::table(int k) const {
  if (k < 1 || k > kConversionTableCount) return nullptr;
  return &tables_[k - 1];
}

size_t ConversionTables::pointCount(int k) const {
  const ConversionTable* t = table(k);
  return t ? t->points.size() : 0;
}

double ConversionTables::temperatureToValue(int k, double t) const {
  const ConversionTable* table = this->table(k);
  if (!table) return t;
  return interpolate(table->points, &ConversionPoint::temperature, &ConversionPoint::value, t);
}

double ConversionTables::valueToTemperature(int k, double v) const {
  const ConversionTable* table = this->table(k);
  if (!table) return v;
  return interpolate(table->points, &ConversionPoint::value, &ConversionPoint::temperature, v);
}

ConversionTables& conversionTables() {
  static ConversionTables tables;
  return tables;
}

void LoadConversionTables() {
  const std::string path = platform::joinPath(platform::dataDir(), kConversionFileName);
  if (conversionTables().loadFile(path)) return;
  platform::Prompts* prompts = hostPrompts();
  if (!prompts) return;
  const DriverState& st = driverState();
  std::string text;
  TranslateErrorCode(st.texts, st.locale(), kErrConversionFileNotFound, text);
  prompts->messageBox(st.unitName, text, platform::MessageIcon::Critical);
}

double TemperatureToValue(int table, double t) {
  return conversionTables().temperatureToValue(table, t);
}

double ValueToTemperature(int table, double v) {
  return conversionTables().valueToTemperature(table, v);
}

int conversionTableOf(double attrib) {
  if (!(attrib >= 0.5 && attrib < kConversionTableCount + 0.5)) return 0;
  return static_cast<int>(std::round(attrib));
}

}  // namespace driver
