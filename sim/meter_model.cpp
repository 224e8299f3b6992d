/*
 * Interprets SCPI lines for the simulated meter. execute splits a line into units and parses each
 * against a header path shared across the line. executeUnit then runs the first table row whose
 * pattern matches, if its access fits the command or query form. The constructor builds the table
 * once, from fixed common, system, math, calibration and display rows plus CONFigure, MEASure and
 * SENSe rows generated per measuring function. Handlers change model state and set the answer and
 * busy time on a Reply. A refused parameter is reported only by queuing an error, which
 * SYSTem:ERRor? then pops oldest first.
 */
#include "sim/meter_model.h"

#include <algorithm>
#include <cmath>

#include "sim/meter_format.h"

namespace sim {
namespace {

// Errors the meter queues, with its own texts.
struct ErrorRow {
  int code;
  const char* text;
};
// SCPI error numbers: the negative ones follow the SCPI standard and the positive ones are the
// meter's calibration errors.
enum : int {
  kErrSyntax = -102,
  kErrParamNotAllowed = -108,
  kErrMissingParam = -109,
  kErrUndefinedHeader = -113,
  kErrTriggerDeadlock = -214,
  kErrDataOutOfRange = -222,
  kErrTooMuchData = -223,
  kErrIllegalParam = -224,
  kErrTooManyErrors = -350,
  kErrCalSecured = 702,
  kErrInvalidSecureCode = 703,
  kErrSecureCodeTooLong = 704,
  kErrCalValueOutOfRange = 706,
  kErrCalSignalOutOfRange = 707,
};
constexpr ErrorRow kErrorTexts[] = {
    {kErrSyntax, "Syntax error"},
    {kErrParamNotAllowed, "Parameter not allowed"},
    {kErrMissingParam, "Missing parameter"},
    {kErrUndefinedHeader, "Undefined header"},
    {kErrTriggerDeadlock, "Trigger deadlock"},
    {kErrDataOutOfRange, "Data out of range"},
    {kErrTooMuchData, "Too much data"},
    {kErrIllegalParam, "Illegal parameter value"},
    {kErrTooManyErrors, "Too many errors"},
    {kErrCalSecured, "Cal secured"},
    {kErrInvalidSecureCode, "Invalid secure code"},
    {kErrSecureCodeTooLong, "Secure code too long"},
    {kErrCalValueOutOfRange, "Cal value out of range"},
    {kErrCalSignalOutOfRange, "Cal signal measurement out of range"},
};

// A linear search; every code this file queues has a row, so "Unknown error" is never reached from
// here.
const char* errorText(int code) {
  for (const auto& row : kErrorTexts)
    if (row.code == code) return row.text;
  return "Unknown error";
}

// Integration times in power-line cycles and the resolution each gives, as a fraction of the
// range, fastest first.
struct IntegrationRow {
  double nplc;
  double resolutionFactor;
};
// Kept in order from fastest to slowest. applyResolution scans forward for the fastest row that
// resolves the request, and applyNplc scans forward to round a value up.
constexpr IntegrationRow kIntegrationTimes[] = {
    {0.02, 1e-4}, {0.2, 1e-5}, {1, 3e-6}, {10, 3e-7}, {100, 1e-7},
};
// These equal the 10 NPLC row of kIntegrationTimes, so reset and DEFault always land on a table
// row.
constexpr double kDefaultNplc = 10;
constexpr double kDefaultResolutionFactor = 3e-7;
// Digits of functions without an integration time (AC filter, gate time), coarsest first.
constexpr double kOtherResolutionFactors[] = {1e-4, 1e-5, 1e-6};

// The value an overloaded reading reports, with the sign of the input.
constexpr double kOverload = 9.9e37;
// A range holds readings up to 120% of its nominal value. A requested range above the top range
// but within this margin is clamped to the top range.
constexpr double kOverrangeFactor = 1.2;
// For example, 10 NPLC integrates for 10 × 20000 = 200000 us.
constexpr double kPowerLineCycleUs = 20'000;  // 50 Hz
// Length limits on the parameter text. A longer calibration message or security code is refused,
// while longer display text is cut.
constexpr size_t kMaxCalibrationMessage = 40;
constexpr size_t kMaxSecurityCode = 12;
constexpr size_t kDisplayCharacters = 12;

// Time the meter spends on each kind of unit.
constexpr int64_t kUnitUs = 500;
// Each unit starts at kUnitUs. *RST, CONFigure and readings replace that time with their own, and
// MEASure adds kConfigureUs to the reading time.
constexpr int64_t kConfigureUs = 5'000;
constexpr int64_t kResetUs = 20'000;
constexpr int64_t kReadingOverheadUs = 3'000;
constexpr int64_t kAcReadingUs = 150'000;
constexpr int64_t kGatedReadingUs = 110'000;
constexpr int64_t kFixedReadingUs = 10'000;
constexpr int64_t kCalibrationUs = 1'500'000;
constexpr int64_t kSelfTestUs = 500'000;

bool isKeyword(const ScpiParam& p, std::string_view mnemonic) {
  return keywordIs(p, mnemonic);
}

// Doubles every embedded quote as SCPI strings require, so a"b is answered as "a""b".
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Booleans are answered as 1 or 0, never ON or OFF.
const char* onOff(bool on) {
  return on ? "1" : "0";
}

}  // namespace

// rows_ is filled only here, through buildCommandTable, so the table stays fixed for the model's
// life.
MeterModel::MeterModel() {
  reset();
  buildCommandTable();
}

// Ratio has no settings of its own: settings and settingsOf map it to DC volts. Changing the range
// of either function therefore changes both, and the DcRatio entry written by reset is never read
// through them.
int MeterModel::slot(MeterFunction f) {
  // A ratio measurement uses the settings of DC volts.
  return static_cast<int>(f == MeterFunction::DcRatio ? MeterFunction::DcVolts : f);
}

// Restores function, per-function settings, trigger, math, statistics and display. The error
// queue, calibration security, code, message, value and count, the beeper and remote state are
// left as they are. Every slot gets its function's default range with autorange on and 10 NPLC.
void MeterModel::reset() {
  function_ = MeterFunction::DcVolts;
  for (const auto& info : meterFunctions()) {
    MeterSettings& s = settings_[static_cast<int>(info.id)];
    s = MeterSettings{};
    s.range = info.defaultRange;
    s.autoRange = true;
    s.nplc = kDefaultNplc;
    s.resolutionFactor = kDefaultResolutionFactor;
  }
  triggerSource_ = "IMM";
  mathFunction_ = "NULL";
  mathEnabled_ = false;
  nullOffset_ = 0;
  statMin_ = statMax_ = statSum_ = 0;
  statCount_ = 0;
  displayText_.clear();
  displayOn_ = true;
}

// ---- the command table ----------------------------------------------------------------------

void MeterModel::add(std::string_view pattern, Access access, Handler handler) {
  // executeUnit tries rows in insertion order, so of two patterns matching the same nodes the
  // earlier one wins.
  rows_.push_back({HeaderPattern(pattern), access, std::move(handler)});
}

void MeterModel::addSetting(std::string_view pattern,
                            std::function<std::string(MeterModel&)> answer,
                            std::function<void(MeterModel&, const ScpiUnit&)> set) {
  // The row accepts both forms: a query calls the getter and ignores any parameters, and a command
  // calls the setter, which checks its own parameters.
  add(pattern, Access::Both,
      [answer = std::move(answer), set = std::move(set)](MeterModel& m, const ScpiUnit& u,
                                                         Reply& r) {
        if (u.query)
          r.answer = answer(m);
        else
          set(m, u);
      });
}

void MeterModel::buildCommandTable() {
  using M = MeterModel;
  using A = Access;
  // Builds a handler for a plain on/off member. The query answers 1 or 0; the command needs
  // exactly one ON, OFF, 1 or 0 and leaves the member unchanged after any error.
  auto boolQuery = [](bool M::*field) {
    return [field](M& m, const ScpiUnit& u, Reply& r) {
      if (u.query) {
        r.answer = onOff(m.*field);
        return;
      }
      bool on = false;
      if (m.paramCount(u, 1, 1) && m.boolParam(u.params[0], &on)) m.*field = on;
    };
  };

  // Common commands.
  add("*RST", A::Command, [](M& m, const ScpiUnit&, Reply& r) {
    m.reset();
    r.busyUs = kResetUs;
  });
  // Clears only the error queue.
  add("*CLS", A::Command, [](M& m, const ScpiUnit&, Reply&) { m.errors_.clear(); });
  add("*IDN", A::Query, [](M&, const ScpiUnit&, Reply& r) { r.answer = kIdentity; });
  // As a command *OPC changes nothing; its query always answers 1.
  add("*OPC", A::Both, [](M&, const ScpiUnit& u, Reply& r) {
    if (u.query) r.answer = "1";
  });
  // The self-test always reports a pass (+0) and only costs time.
  add("*TST", A::Query, [](M&, const ScpiUnit&, Reply& r) {
    r.answer = "+0";
    r.busyUs = kSelfTestUs;
  });

  // System.
  add("SYSTem:REMote", A::Command, [](M& m, const ScpiUnit&, Reply&) { m.remote_ = true; });
  // Treated like REMote; only the remote flag is kept.
  add("SYSTem:RWLock", A::Command, [](M& m, const ScpiUnit&, Reply&) { m.remote_ = true; });
  add("SYSTem:LOCal", A::Command, [](M& m, const ScpiUnit&, Reply&) { m.remote_ = false; });
  add("SYSTem:BEEPer[:IMMediate]", A::Command, [](M& m, const ScpiUnit&, Reply&) { ++m.beeps_; });
  add("SYSTem:BEEPer:STATe", A::Both, boolQuery(&M::beeperEnabled_));
  // Pops the oldest error, so repeated queries walk through the queue. For example, -113 is
  // answered as -113,"Undefined header".
  add("SYSTem:ERRor", A::Query, [](M& m, const ScpiUnit&, Reply& r) {
    if (m.errors_.empty()) {
      r.answer = "+0,\"No error\"";
      return;
    }
    const MeterError e = m.errors_.front();
    m.errors_.pop_front();
    r.answer = meterInteger(e.code) + "," + quoted(e.text);
  });
  add("SYSTem:VERSion", A::Query, [](M&, const ScpiUnit&, Reply& r) { r.answer = "1991.0"; });

  // Measurement.
  add("CONFigure", A::Query,
      [](M& m, const ScpiUnit&, Reply& r) { r.answer = m.configurationText(); });
  // Reads with the present configuration and, unlike MEASure, changes none of it.
  add("READ", A::Query, [](M& m, const ScpiUnit&, Reply& r) { m.takeReading(r); });
  // Stores the short form, because takeReading compares these exact strings to decide how READ?
  // behaves.
  addSetting(
      "TRIGger:SOURce", [](M& m) { return m.triggerSource_; },
      [](M& m, const ScpiUnit& u) {
        if (!m.paramCount(u, 1, 1)) return;
        if (isKeyword(u.params[0], "IMMediate"))
          m.triggerSource_ = "IMM";
        else if (isKeyword(u.params[0], "BUS"))
          m.triggerSource_ = "BUS";
        else if (isKeyword(u.params[0], "EXTernal"))
          m.triggerSource_ = "EXT";
        else
          m.pushError(kErrIllegalParam);
      });
  // Adds CONFigure and MEASure rows for every function, and SENSe rows for those that have a SENSe
  // header.
  for (const auto& info : meterFunctions()) addFunctionRows(info);

  // Math.
  addSetting(
      "CALCulate:FUNCtion", [](M& m) { return m.mathFunction_; },
      [](M& m, const ScpiUnit& u) {
        if (!m.paramCount(u, 1, 1)) return;
        struct Choice {
          const char* mnemonic;
          const char* name;
        };
        static constexpr Choice kChoices[] = {
            {"NULL", "NULL"}, {"DB", "DB"}, {"DBM", "DBM"}, {"AVERage", "AVER"}, {"LIMit", "LIM"}};
        // Choosing any function, even the one already set, clears the statistics. Only NULL and
        // AVER change readings in takeReading; DB, DBM and LIM are only stored and reported.
        for (const auto& c : kChoices) {
          if (isKeyword(u.params[0], c.mnemonic)) {
            m.mathFunction_ = c.name;
            m.statMin_ = m.statMax_ = m.statSum_ = 0;
            m.statCount_ = 0;
            return;
          }
        }
        m.pushError(kErrIllegalParam);
      });
  addSetting(
      "CALCulate:STATe", [](M& m) { return onOff(m.mathEnabled_); },
      [](M& m, const ScpiUnit& u) {
        bool on = false;
        if (!m.paramCount(u, 1, 1) || !m.boolParam(u.params[0], &on)) return;
        // Statistics restart only on an off-to-on change, so sending ON while already on keeps
        // them.
        if (on && !m.mathEnabled_) {
          m.statMin_ = m.statMax_ = m.statSum_ = 0;
          m.statCount_ = 0;
        }
        m.mathEnabled_ = on;
      });
  add("CALCulate:AVERage:MINimum", A::Query,
      [](M& m, const ScpiUnit&, Reply& r) { r.answer = meterReading(m.statMin_); });
  add("CALCulate:AVERage:MAXimum", A::Query,
      [](M& m, const ScpiUnit&, Reply& r) { r.answer = meterReading(m.statMax_); });
  add("CALCulate:AVERage:AVERage", A::Query, [](M& m, const ScpiUnit&, Reply& r) {
    // An empty set of statistics averages to 0 instead of dividing by zero.
    r.answer = meterReading(m.statCount_ ? m.statSum_ / m.statCount_ : 0);
  });
  add("CALCulate:AVERage:COUNt", A::Query,
      [](M& m, const ScpiUnit&, Reply& r) { r.answer = meterInteger(m.statCount_); });
  addSetting(
      "CALCulate:NULL:OFFSet", [](M& m) { return meterReading(m.nullOffset_); },
      [](M& m, const ScpiUnit& u) {
        if (!m.paramCount(u, 1, 1)) return;
        const ScpiParam& p = u.params[0];
        // MINimum and MAXimum give the same ±1.2e8 limit that numbers are checked against. A
        // quoted string is refused even when its text is numeric.
        if (isKeyword(p, "MINimum")) {
          m.nullOffset_ = -1.2e8;
        } else if (isKeyword(p, "MAXimum")) {
          m.nullOffset_ = 1.2e8;
        } else if (auto v = parseMeterNumber(p.text); v && !p.isString) {
          if (std::fabs(*v) > 1.2e8)
            m.pushError(kErrDataOutOfRange);
          else
            m.nullOffset_ = *v;
        } else {
          m.pushError(kErrIllegalParam);
        }
      });

  // Calibration.
  addSetting(
      "CALibration:SECure:STATe", [](M& m) { return onOff(m.secured_); },
      [](M& m, const ScpiUnit& u) {
        bool secure = false;
        if (!m.paramCount(u, 2, 2) || !m.boolParam(u.params[0], &secure)) return;
        // Both the state and the code are required, and the code is compared without regard to
        // case. A wrong code leaves the state unchanged, and the same code serves to secure and to
        // unsecure.
        if (!equalsNoCase(u.params[1].text, m.securityCode_)) {
          m.pushError(kErrInvalidSecureCode);
          return;
        }
        m.secured_ = secure;
      });
  add("CALibration:SECure:CODE", A::Command, [](M& m, const ScpiUnit& u, Reply&) {
    if (!m.paramCount(u, 1, 1)) return;
    // The code can change only while calibration is unsecured. It is not required to be a quoted
    // string.
    if (m.secured_) return m.pushError(kErrCalSecured);
    if (u.params[0].text.size() > kMaxSecurityCode) return m.pushError(kErrSecureCodeTooLong);
    m.securityCode_ = u.params[0].text;
  });
  addSetting(
      "CALibration:STRing", [](M& m) { return quoted(m.calMessage_); },
      [](M& m, const ScpiUnit& u) {
        if (!m.paramCount(u, 1, 1)) return;
        // The string check comes before the security check, so a non-string gets -224 even while
        // secured.
        if (!u.params[0].isString) return m.pushError(kErrIllegalParam);
        if (m.secured_) return m.pushError(kErrCalSecured);
        if (u.params[0].text.size() > kMaxCalibrationMessage) return m.pushError(kErrTooMuchData);
        m.calMessage_ = u.params[0].text;
      });
  addSetting(
      "CALibration:VALue", [](M& m) { return meterReading(m.calValue_); },
      [](M& m, const ScpiUnit& u) {
        if (!m.paramCount(u, 1, 1)) return;
        // Stored with no security or range check; adjust judges it against the ranges when CAL?
        // runs.
        auto v = parseMeterNumber(u.params[0].text);
        if (!v || u.params[0].isString) return m.pushError(kErrIllegalParam);
        m.calValue_ = *v;
      });
  add("CALibration[:ALL]", A::Query, [](M& m, const ScpiUnit&, Reply& r) {
    // When secured, CAL? queues 702 and answers +1 without adjusting or counting.
    if (m.secured_) {
      m.pushError(kErrCalSecured);
      r.answer = "+1";
      return;
    }
    m.adjust(r);
  });
  add("CALibration:COUNt", A::Query,
      [](M& m, const ScpiUnit&, Reply& r) { r.answer = meterInteger(m.calCount_); });

  // Display.
  add("DISPlay[:STATe]", A::Both, boolQuery(&M::displayOn_));
  addSetting(
      "DISPlay:TEXT[:DATA]", [](M& m) { return quoted(m.displayText_); },
      [](M& m, const ScpiUnit& u) {
        if (!m.paramCount(u, 1, 1)) return;
        if (!u.params[0].isString) return m.pushError(kErrIllegalParam);
        // Text longer than the 12 display characters is cut rather than refused.
        m.displayText_ = u.params[0].text.substr(0, kDisplayCharacters);
      });
  add("DISPlay:TEXT:CLEar", A::Command,
      [](M& m, const ScpiUnit&, Reply&) { m.displayText_.clear(); });
}

// Handlers capture info by reference. This holds because each info passed here lives in the static
// table behind meterFunctions.
void MeterModel::addFunctionRows(const MeterFunctionInfo& info) {
  using M = MeterModel;
  using A = Access;
  const std::string conf = info.configureHeader;
  // The configure time replaces the unit's base time.
  add("CONFigure:" + conf, A::Command, [&info](M& m, const ScpiUnit& u, Reply& r) {
    m.configure(info, u);
    r.busyUs = kConfigureUs;
  });
  add("MEASure:" + conf, A::Query, [&info](M& m, const ScpiUnit& u, Reply& r) {
    // A longer queue means configure refused a parameter, and then no reading is taken. Otherwise
    // the reading time is increased by the configure time.
    const size_t errorsBefore = m.errors_.size();
    m.configure(info, u);
    if (m.errors_.size() != errorsBefore) return;
    m.takeReading(r);
    r.busyUs += kConfigureUs;
  });
  // Functions without a SENSe header get no RANGe, RESolution or NPLCycles rows and are set only
  // through CONFigure or MEASure.
  if (!info.senseHeader) return;

  const std::string sense = info.senseHeader;
  addSetting(
      sense + ":RANGe[:UPPer]", [&info](M& m) { return meterSetting(m.settingsOf(info.id).range); },
      [&info](M& m, const ScpiUnit& u) {
        MeterSettings& s = m.settingsOf(info.id);
        // Works on a copy, so a refused parameter leaves the stored settings untouched.
        MeterSettings next = s;
        if (m.paramCount(u, 1, 1) && m.applyRange(info, u.params[0], next)) s = next;
      });
  addSetting(
      sense + ":RANGe:AUTO", [&info](M& m) { return onOff(m.settingsOf(info.id).autoRange); },
      [&info](M& m, const ScpiUnit& u) {
        MeterSettings& s = m.settingsOf(info.id);
        if (!m.paramCount(u, 1, 1)) return;
        // ONCE switches autorange off. takeReading stores the range of each autoranged reading, so
        // the range last used stays fixed.
        if (isKeyword(u.params[0], "ONCE")) {
          s.autoRange = false;
          return;
        }
        bool on = false;
        if (m.boolParam(u.params[0], &on)) s.autoRange = on;
      });
  addSetting(
      sense + ":RESolution",
      [&info](M& m) { return meterSetting(m.settingsOf(info.id).resolution()); },
      [&info](M& m, const ScpiUnit& u) {
        MeterSettings& s = m.settingsOf(info.id);
        MeterSettings next = s;
        // applyResolution judges against next.range, so the same request can pick different
        // integration times on different ranges.
        if (m.paramCount(u, 1, 1) && m.applyResolution(info, u.params[0], next)) s = next;
      });
  // Only functions with hasNplc get an NPLCycles row.
  if (!info.hasNplc) return;
  addSetting(
      sense + ":NPLCycles", [&info](M& m) { return meterSetting(m.settingsOf(info.id).nplc); },
      [&info](M& m, const ScpiUnit& u) {
        MeterSettings& s = m.settingsOf(info.id);
        MeterSettings next = s;
        if (m.paramCount(u, 1, 1) && m.applyNplc(u.params[0], next)) s = next;
      });
}

// ---- execution --------------------------------------------------------------------------------

MeterModel::LineResult MeterModel::execute(std::string_view line) {
  LineResult result;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // A single path is passed to parseUnit for every unit of the line, and it starts empty for each
  // new line.
  std::vector<std::string> path;
  for (const std::string& text : splitUnits(line)) {
    // A unit of only spaces or tabs is skipped with no time and no error.
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    Reply reply;
    reply.busyUs = kUnitUs;
    std::optional<ScpiUnit> unit = parseUnit(text, path);
    // An unparsable unit still costs the base unit time and queues -102, and the rest of the line
    // goes on.
    if (!unit) {
      pushError(kErrSyntax);
      result.busyUs += reply.busyUs;
      continue;
    }
    // Gives the first node of a common command a leading '*', so it can match table patterns
    // written as *RST or *IDN.
    if (unit->common) unit->nodes.front().insert(0, "*");
    executeUnit(*unit, reply);
    result.busyUs += reply.busyUs;
    // Only answered units add an entry, so a refused query leaves no empty answer in the list.
    if (reply.answered) result.answers.push_back(std::move(reply.answer));
  }
  return result;
}

void MeterModel::executeUnit(const ScpiUnit& unit, Reply& reply) {
  for (Row& row : rows_) {
    if (!row.pattern.matches(unit.nodes)) continue;
    // The first matching row decides. If its access does not fit, no later row is tried and the
    // unit counts as an undefined header.
    const bool allowed = row.access == Access::Both || (row.access == Access::Query) == unit.query;
    if (!allowed) break;  // a query of a command, or the reverse: the meter knows no such header
    row.handler(*this, unit, reply);
    // A query whose handler left no text, such as READ? with a BUS or EXT trigger, produces no
    // answer at all.
    reply.answered = unit.query && !reply.answer.empty();
    return;
  }
  pushError(kErrUndefinedHeader);
}

void MeterModel::pushError(int code) {
  // Once 20 errors are queued, the newest entry is overwritten with -350 instead of growing the
  // queue. The first 19 errors survive, and later ones keep overwriting the last slot.
  if (errors_.size() >= kErrorQueueSize) {
    errors_.back() = {kErrTooManyErrors, errorText(kErrTooManyErrors)};
    return;
  }
  errors_.push_back({code, errorText(code)});
}

// For example, with min and max both 1, no parameters queue -109 and two parameters queue -108.
bool MeterModel::paramCount(const ScpiUnit& unit, size_t min, size_t max) {
  if (unit.params.size() < min) {
    pushError(kErrMissingParam);
    return false;
  }
  if (unit.params.size() > max) {
    pushError(kErrParamNotAllowed);
    return false;
  }
  return true;
}

bool MeterModel::boolParam(const ScpiParam& param, bool* value) {
  // Numbers are compared as text, so only the exact texts 1 and 0 count besides ON and OFF.
  if (isKeyword(param, "ON") || param.text == "1") {
    *value = true;
    return true;
  }
  if (isKeyword(param, "OFF") || param.text == "0") {
    *value = false;
    return true;
  }
  pushError(kErrIllegalParam);
  return false;
}

// ---- settings ---------------------------------------------------------------------------------

void MeterModel::configure(const MeterFunctionInfo& info, const ScpiUnit& unit) {
  // Fixed kinds (continuity, diode) accept no parameters; the others take an optional range and
  // resolution.
  const bool fixed = info.kind == ReadingKind::Fixed;
  if (!paramCount(unit, 0, fixed ? 0 : 2)) return;
  // All changes go to a copy that is stored only when both parameters are accepted. A refused
  // CONFigure therefore leaves settings, function, math and trigger as they were.
  MeterSettings next = settingsOf(info.id);
  const ScpiParam* range = unit.params.size() > 0 ? &unit.params[0] : nullptr;
  const ScpiParam* resolution = unit.params.size() > 1 ? &unit.params[1] : nullptr;
  // With no range, DEF or AUTO, autorange is switched on but the stored range value is kept.
  if (!range || isKeyword(*range, "DEFault") || isKeyword(*range, "AUTO")) {
    next.autoRange = true;
  } else if (!applyRange(info, *range, next)) {
    return;
  }
  // The default is 10 NPLC even for functions without NPLC, where only the resolution factor
  // matters.
  if (!resolution || isKeyword(*resolution, "DEFault")) {
    next.nplc = kDefaultNplc;
    next.resolutionFactor = kDefaultResolutionFactor;
  } else if (!applyResolution(info, *resolution, next)) {
    return;
  }
  // A successful CONFigure also switches math off and sets the trigger source back to IMM.
  settingsOf(info.id) = next;
  function_ = info.id;
  mathEnabled_ = false;
  triggerSource_ = "IMM";
}

bool MeterModel::applyRange(const MeterFunctionInfo& info, const ScpiParam& param,
                            MeterSettings& s) {
  // A number picks the smallest range holding its magnitude, with a tiny tolerance for rounding.
  // For DC volts, 5 gives 10 and -0.05 gives 0.1. 1150 is within 1.2 × 1000, so it is clamped to
  // 1000, while 1300 queues -222. Every accepted choice switches autorange off.
  if (isKeyword(param, "MINimum")) {
    s.range = info.ranges.front();
  } else if (isKeyword(param, "MAXimum")) {
    s.range = info.ranges.back();
  } else if (isKeyword(param, "DEFault")) {
    s.range = info.defaultRange;
  } else {
    auto v = parseMeterNumber(param.text);
    if (!v || param.isString) {
      pushError(kErrIllegalParam);
      return false;
    }
    const double wanted = std::fabs(*v);
    auto fits = std::find_if(info.ranges.begin(), info.ranges.end(),
                             [&](double r) { return wanted <= r * (1 + 1e-9); });
    if (fits == info.ranges.end()) {
      if (wanted > info.ranges.back() * kOverrangeFactor) {
        pushError(kErrDataOutOfRange);
        return false;
      }
      fits = info.ranges.end() - 1;
    }
    s.range = *fits;
  }
  s.autoRange = false;
  return true;
}

bool MeterModel::applyResolution(const MeterFunctionInfo& info, const ScpiParam& param,
                                 MeterSettings& s) {
  if (isKeyword(param, "MINimum")) {  // the finest
    // For functions without NPLC only the factor changes, and nplc keeps its stored value.
    if (info.hasNplc) {
      s.nplc = kIntegrationTimes[std::size(kIntegrationTimes) - 1].nplc;
      s.resolutionFactor = kIntegrationTimes[std::size(kIntegrationTimes) - 1].resolutionFactor;
    } else {
      s.resolutionFactor = kOtherResolutionFactors[std::size(kOtherResolutionFactors) - 1];
    }
    return true;
  }
  if (isKeyword(param, "MAXimum")) {  // the coarsest
    if (info.hasNplc) {
      s.nplc = kIntegrationTimes[0].nplc;
      s.resolutionFactor = kIntegrationTimes[0].resolutionFactor;
    } else {
      s.resolutionFactor = kOtherResolutionFactors[0];
    }
    return true;
  }
  if (isKeyword(param, "DEFault")) {
    s.nplc = kDefaultNplc;
    s.resolutionFactor = kDefaultResolutionFactor;
    return true;
  }
  auto v = parseMeterNumber(param.text);
  if (!v || param.isString) {
    pushError(kErrIllegalParam);
    return false;
  }
  // A resolution of zero or less queues -222.
  if (*v <= 0) {
    pushError(kErrDataOutOfRange);
    return false;
  }
  // The fastest setting that still resolves the value asked for.
  const double wanted = *v * (1 + 1e-9);
  // Example on the 10 V range asking 1e-5: 1e-3, 1e-4 and 3e-5 are too coarse and 3e-6 fits,
  // giving 10 NPLC. A request finer than every row falls back to the finest row and is not
  // refused.
  if (info.hasNplc) {
    const IntegrationRow* chosen = &kIntegrationTimes[std::size(kIntegrationTimes) - 1];
    for (const auto& row : kIntegrationTimes) {
      if (row.resolutionFactor * s.range <= wanted) {
        chosen = &row;
        break;
      }
    }
    s.nplc = chosen->nplc;
    s.resolutionFactor = chosen->resolutionFactor;
  } else {
    double chosen = kOtherResolutionFactors[std::size(kOtherResolutionFactors) - 1];
    for (double f : kOtherResolutionFactors) {
      if (f * s.range <= wanted) {
        chosen = f;
        break;
      }
    }
    s.resolutionFactor = chosen;
  }
  return true;
}

// Unlike resolution, MINimum here means the fastest row and DEF means row 3, 10 NPLC. Numbers
// round up, so 0.5 becomes 1 and 2 becomes 10. Zero, negatives or anything over 100 queue -222.
bool MeterModel::applyNplc(const ScpiParam& param, MeterSettings& s) {
  const IntegrationRow* chosen = nullptr;
  if (isKeyword(param, "MINimum")) {
    chosen = &kIntegrationTimes[0];
  } else if (isKeyword(param, "MAXimum")) {
    chosen = &kIntegrationTimes[std::size(kIntegrationTimes) - 1];
  } else if (isKeyword(param, "DEFault")) {
    chosen = &kIntegrationTimes[3];
  } else {
    auto v = parseMeterNumber(param.text);
    if (!v || param.isString) {
      pushError(kErrIllegalParam);
      return false;
    }
    // Other values round up to the next integration time the meter has.
    for (const auto& row : kIntegrationTimes) {
      if (*v > 0 && *v <= row.nplc * (1 + 1e-9)) {
        chosen = &row;
        break;
      }
    }
    if (!chosen) {
      pushError(kErrDataOutOfRange);
      return false;
    }
  }
  s.nplc = chosen->nplc;
  s.resolutionFactor = chosen->resolutionFactor;
  return true;
}

std::string MeterModel::configurationText() const {
  const MeterFunctionInfo& info = meterFunction(function_);
  // Fixed kinds answer only their quoted name. Ratio answers VOLT:RAT with the DC volts settings,
  // since they share a slot.
  if (info.kind == ReadingKind::Fixed) return quoted(info.confName);
  const MeterSettings& s = settings(function_);
  return "\"" + std::string(info.confName) + " " + meterSetting(s.range) + "," +
         meterSetting(s.resolution()) + "\"";
}

// ---- readings ---------------------------------------------------------------------------------

int64_t MeterModel::readingTimeUs() const {
  const MeterFunctionInfo& info = meterFunction(function_);
  switch (info.kind) {
    case ReadingKind::Integrating:
      // For example, 4-wire ohms at 10 NPLC takes 2 × 10 × 20000 + 3000 = 403000 us. The other
      // kinds take fixed times whatever their settings.
      return static_cast<int64_t>(
                 std::llround(info.integrations * settings(function_).nplc * kPowerLineCycleUs)) +
             kReadingOverheadUs;
    case ReadingKind::AcFilter:
      return kAcReadingUs;
    case ReadingKind::Gated:
      return kGatedReadingUs;
    case ReadingKind::Fixed:
      return kFixedReadingUs;
  }
  // Reached only for a kind value outside the enum.
  return kReadingOverheadUs;
}

std::optional<double> MeterModel::readingRange(double magnitude) const {
  const MeterFunctionInfo& info = meterFunction(function_);
  const MeterSettings& s = settings(function_);
  // Gated and Fixed functions never range or overload here; they report the stored range. With
  // autorange, DC volts reads 11 V on the 10 V range (11 ≤ 12) and 13 V on the 100 V range. A
  // fixed 10 V range overloads at 13 V.
  const bool ranged = info.kind == ReadingKind::Integrating || info.kind == ReadingKind::AcFilter;
  if (!ranged) return s.range;
  if (s.autoRange) {
    auto fits = std::find_if(info.ranges.begin(), info.ranges.end(),
                             [&](double r) { return magnitude <= r * kOverrangeFactor; });
    if (fits == info.ranges.end()) return std::nullopt;
    return *fits;
  }
  if (magnitude > s.range * kOverrangeFactor) return std::nullopt;
  return s.range;
}

void MeterModel::adjust(Reply& reply) {
  reply.busyUs = kCalibrationUs;
  // Unwired, CAL? always succeeds and only counts. Wired, a value beyond the overload limit of
  // every usable range is refused as value out of range. Otherwise accuracy_ decides, and any
  // other refusal queues 707.
  if (inputs_) {
    // The adjustment is made on the range the calibration value asks for.
    const std::optional<double> range = readingRange(std::fabs(calValue_));
    std::optional<MeterErrors::Refusal> refused = MeterErrors::Refusal::ValueOutOfRange;
    if (range) refused = accuracy_.adjust(function_, *range, inputs_(function_), calValue_);
    if (refused) {
      pushError(*refused == MeterErrors::Refusal::ValueOutOfRange ? kErrCalValueOutOfRange
                                                                  : kErrCalSignalOutOfRange);
      reply.answer = "+1";
      return;
    }
  }
  ++calCount_;
  reply.answer = "+0";
  // Runs only after a successful adjustment, once the count has already risen.
  if (adjusted_) adjusted_();
}

void MeterModel::takeReading(Reply& reply) {
  // With a BUS trigger a READ? can never be satisfied, so -214 is queued and no answer is given.
  if (triggerSource_ == "BUS") {
    pushError(kErrTriggerDeadlock);
    return;
  }
  if (triggerSource_ == "EXT") return;  // waits for a trigger that never comes

  MeterSettings& s = settingsOf(function_);
  // Wired inputs take precedence over the reading source, and with neither the meter reads 0. An
  // infinite value, an open input, overloads.
  double value = inputs_ ? inputs_(function_) : source_ ? source_() : 0.0;
  bool overload = !std::isfinite(value);
  if (!overload) {
    const std::optional<double> range = readingRange(std::fabs(value));
    overload = !range;
    // Autoranging ends on the top range when even that overloads.
    s.range = range.value_or(s.autoRange ? meterFunction(function_).ranges.back() : s.range);
  }
  if (!overload && inputs_) {
    value = accuracy_.reading(function_, s.range, value);
    // The display has as many digits as the resolution gives (+0.0: no negative zero).
    const MeterFunctionInfo& info = meterFunction(function_);
    // Only a wired meter rounds. For example, on 10 V at 10 NPLC the resolution is 3e-6, so
    // 1.2345671 becomes 411522 × 3e-6 = 1.234566.
    if (info.kind == ReadingKind::Integrating || info.kind == ReadingKind::AcFilter)
      value = std::round(value / s.resolution()) * s.resolution() + 0.0;
  }
  // An overload reports ±9.9e37 with the input's sign, and the NULL offset and statistics are not
  // applied to it.
  if (overload) {
    value = std::signbit(value) ? -kOverload : kOverload;
  } else if (mathEnabled_ && mathFunction_ == "NULL") {
    value -= nullOffset_;
  }
  // The first reading seeds min and max. Sum and count give the average answered by
  // CALCulate:AVERage:AVERage?.
  if (mathEnabled_ && mathFunction_ == "AVER" && !overload) {
    if (statCount_ == 0) {
      statMin_ = statMax_ = value;
    } else {
      statMin_ = std::min(statMin_, value);
      statMax_ = std::max(statMax_, value);
    }
    statSum_ += value;
    ++statCount_;
  }
  reply.answer = meterReading(value);
  // The reading time replaces the unit's base time rather than adding to it.
  reply.busyUs = readingTimeUs();
}

}  // namespace sim
