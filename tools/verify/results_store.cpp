#include "tools/verify/results_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace verify {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY,
  procedure TEXT NOT NULL,
  title TEXT NOT NULL,
  meter_identity TEXT NOT NULL DEFAULT '',
  meter_serial TEXT NOT NULL DEFAULT '',
  operator TEXT NOT NULL DEFAULT '',
  temperature REAL,
  humidity REAL,
  started TEXT NOT NULL,
  ended TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS points(
  id INTEGER PRIMARY KEY,
  run_id INTEGER NOT NULL REFERENCES runs(id),
  phase TEXT NOT NULL,
  idx INTEGER NOT NULL,
  name TEXT NOT NULL,
  function TEXT NOT NULL,
  range REAL NOT NULL,
  nominal REAL NOT NULL,
  frequency REAL NOT NULL,
  status TEXT NOT NULL,
  reason TEXT NOT NULL,
  mean REAL NOT NULL,
  stddev REAL NOT NULL,
  error REAL NOT NULL,
  limit_band REAL NOT NULL,
  share REAL NOT NULL,
  UNIQUE(run_id, phase, idx));
CREATE TABLE IF NOT EXISTS readings(
  point_id INTEGER NOT NULL REFERENCES points(id),
  seq INTEGER NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY(point_id, seq)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS adjustments(
  run_id INTEGER NOT NULL REFERENCES runs(id),
  idx INTEGER NOT NULL,
  name TEXT NOT NULL,
  function TEXT NOT NULL,
  value REAL NOT NULL,
  outcome TEXT NOT NULL,
  at TEXT NOT NULL,
  PRIMARY KEY(run_id, idx)) WITHOUT ROWID;
)";

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

void bindOne(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}
void bindOne(sqlite3_stmt* s, int i, const char* v) {
  bindOne(s, i, std::string(v));
}
void bindOne(sqlite3_stmt* s, int i, double v) {
  sqlite3_bind_double(s, i, v);
}
void bindOne(sqlite3_stmt* s, int i, int v) {
  sqlite3_bind_int(s, i, v);
}
void bindOne(sqlite3_stmt* s, int i, int64_t v) {
  sqlite3_bind_int64(s, i, v);
}
void bindOne(sqlite3_stmt* s, int i, const std::optional<double>& v) {
  if (v)
    sqlite3_bind_double(s, i, *v);
  else
    sqlite3_bind_null(s, i);
}
// Binds the values in order to ?1, ?2, ...
template <typename... Values>
void bindAll(sqlite3_stmt* s, const Values&... values) {
  int i = 0;
  (bindOne(s, ++i, values), ...);
}
std::string columnText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}
std::optional<double> columnOptional(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(s, i);
}

constexpr const char* kStatusNames[] = {"pass", "fail", "skipped", "output failed", "meter failed"};

}  // namespace

const char* statusName(PointStatus s) {
  return kStatusNames[static_cast<int>(s)];
}

std::optional<PointStatus> statusNamed(const std::string& name) {
  for (int i = 0; i < 5; ++i)
    if (name == kStatusNames[i]) return static_cast<PointStatus>(i);
  return std::nullopt;
}

ResultsStore::~ResultsStore() {
  if (db_) sqlite3_close_v2(db_);
}

std::string ResultsStore::lastError() const {
  return db_ ? sqlite3_errmsg(db_) : "no store";
}

bool ResultsStore::exec(const char* sql, std::string* why) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *why = message ? message : lastError();
  sqlite3_free(message);
  return false;
}

sqlite3_stmt* ResultsStore::prepare(const char* sql, std::string* why) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
    *why = lastError();
    return nullptr;
  }
  return s;
}

template <typename... Values>
bool ResultsStore::write(const char* sql, std::string* why, const Values&... values) {
  Statement s(prepare(sql, why));
  if (!s) return false;
  bindAll(s.get(), values...);
  if (sqlite3_step(s.get()) == SQLITE_DONE) return true;
  *why = lastError();
  return false;
}

bool ResultsStore::open(const std::string& path, std::string* why) {
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *why = "cannot open " + path + ": " + lastError();
    return false;
  }
  // Another process (a report while a run goes on) waits its turn instead of failing.
  sqlite3_busy_timeout(db_, 5000);
  // Each committed point reaches the disk before the next one is measured.
  if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", why) ||
      !exec(kSchema, why)) {
    *why = path + ": " + *why;
    return false;
  }
  return true;
}

bool ResultsStore::beginRun(RunRecord& run, std::string* why) {
  if (!write("INSERT INTO runs(procedure, title, meter_identity, meter_serial, operator, "
             "temperature, humidity, started, state) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
             why, run.procedure, run.title, run.meterIdentity, run.meterSerial, run.operatorName,
             run.temperature, run.humidity, run.started, run.state))
    return false;
  run.id = sqlite3_last_insert_rowid(db_);
  return true;
}

bool ResultsStore::setMeter(int64_t runId, const std::string& identity, const std::string& serial,
                            std::string* why) {
  return write("UPDATE runs SET meter_identity = ?1, meter_serial = ?2 WHERE id = ?3", why,
               identity, serial, runId);
}

bool ResultsStore::endRun(int64_t runId, const std::string& state, const std::string& ended,
                          std::string* why) {
  return write("UPDATE runs SET state = ?1, ended = ?2 WHERE id = ?3", why, state, ended, runId);
}

bool ResultsStore::recordPoint(int64_t runId, const PointRecord& p, std::string* why) {
  if (!exec("BEGIN IMMEDIATE", why)) return false;
  const auto fail = [&] {
    std::string ignored;
    exec("ROLLBACK", &ignored);
    return false;
  };
  if (!write("INSERT INTO points(run_id, phase, idx, name, function, range, nominal, frequency, "
             "status, reason, mean, stddev, error, limit_band, share) "
             "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)",
             why, runId, p.phase, p.index, p.name, p.function, p.range, p.nominal, p.frequency,
             statusName(p.status), p.reason, p.mean, p.stddev, p.error, p.limit, p.share))
    return fail();
  const int64_t pointId = sqlite3_last_insert_rowid(db_);
  Statement r(prepare("INSERT INTO readings(point_id, seq, value) VALUES(?1, ?2, ?3)", why));
  if (!r) return fail();
  for (size_t i = 0; i < p.readings.size(); ++i) {
    sqlite3_reset(r.get());
    bindAll(r.get(), pointId, static_cast<int>(i), p.readings[i]);
    if (sqlite3_step(r.get()) != SQLITE_DONE) {
      *why = lastError();
      return fail();
    }
  }
  if (!exec("COMMIT", why)) return fail();
  return true;
}

bool ResultsStore::recordAdjustment(int64_t runId, const AdjustmentRecord& a, std::string* why) {
  // An adjustment begun again after an interruption replaces what the first attempt left.
  return write(
      "INSERT OR REPLACE INTO adjustments(run_id, idx, name, function, value, outcome, "
      "at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      why, runId, a.index, a.name, a.function, a.value, a.outcome, a.at);
}

std::vector<AdjustmentRecord> ResultsStore::adjustments(int64_t runId) {
  std::vector<AdjustmentRecord> out;
  std::string why;
  Statement s(
      prepare("SELECT idx, name, function, value, outcome, at FROM adjustments "
              "WHERE run_id = ?1 ORDER BY idx",
              &why));
  if (!s) return out;
  bindAll(s.get(), runId);
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    AdjustmentRecord a;
    a.index = sqlite3_column_int(s.get(), 0);
    a.name = columnText(s.get(), 1);
    a.function = columnText(s.get(), 2);
    a.value = sqlite3_column_double(s.get(), 3);
    a.outcome = columnText(s.get(), 4);
    a.at = columnText(s.get(), 5);
    out.push_back(std::move(a));
  }
  return out;
}

namespace {

RunRecord runOf(sqlite3_stmt* s) {
  RunRecord r;
  r.id = sqlite3_column_int64(s, 0);
  r.procedure = columnText(s, 1);
  r.title = columnText(s, 2);
  r.meterIdentity = columnText(s, 3);
  r.meterSerial = columnText(s, 4);
  r.operatorName = columnText(s, 5);
  r.temperature = columnOptional(s, 6);
  r.humidity = columnOptional(s, 7);
  r.started = columnText(s, 8);
  r.ended = columnText(s, 9);
  r.state = columnText(s, 10);
  return r;
}

constexpr const char* kRunColumns =
    "SELECT id, procedure, title, meter_identity, meter_serial, operator, temperature, humidity, "
    "started, ended, state FROM runs";

}  // namespace

std::optional<RunRecord> ResultsStore::run(int64_t runId) {
  std::string why;
  Statement s(prepare((std::string(kRunColumns) + " WHERE id = ?1").c_str(), &why));
  if (!s) return std::nullopt;
  bindAll(s.get(), runId);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return runOf(s.get());
}

std::vector<RunRecord> ResultsStore::runs() {
  std::vector<RunRecord> out;
  std::string why;
  Statement s(prepare((std::string(kRunColumns) + " ORDER BY id").c_str(), &why));
  if (!s) return out;
  while (sqlite3_step(s.get()) == SQLITE_ROW) out.push_back(runOf(s.get()));
  return out;
}

std::vector<PointRecord> ResultsStore::points(int64_t runId) {
  std::vector<PointRecord> out;
  std::string why;
  // "as found" sorts before "as left".
  Statement s(prepare(
      "SELECT id, phase, idx, name, function, range, nominal, frequency, status, reason, mean, "
      "stddev, error, limit_band, share FROM points WHERE run_id = ?1 "
      "ORDER BY phase, idx",
      &why));
  Statement r(prepare("SELECT value FROM readings WHERE point_id = ?1 ORDER BY seq", &why));
  if (!s || !r) return out;
  bindAll(s.get(), runId);
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    PointRecord p;
    const int64_t id = sqlite3_column_int64(s.get(), 0);
    p.phase = columnText(s.get(), 1);
    p.index = sqlite3_column_int(s.get(), 2);
    p.name = columnText(s.get(), 3);
    p.function = columnText(s.get(), 4);
    p.range = sqlite3_column_double(s.get(), 5);
    p.nominal = sqlite3_column_double(s.get(), 6);
    p.frequency = sqlite3_column_double(s.get(), 7);
    p.status = statusNamed(columnText(s.get(), 8)).value_or(PointStatus::Skipped);
    p.reason = columnText(s.get(), 9);
    p.mean = sqlite3_column_double(s.get(), 10);
    p.stddev = sqlite3_column_double(s.get(), 11);
    p.error = sqlite3_column_double(s.get(), 12);
    p.limit = sqlite3_column_double(s.get(), 13);
    p.share = sqlite3_column_double(s.get(), 14);
    sqlite3_reset(r.get());
    bindAll(r.get(), id);
    while (sqlite3_step(r.get()) == SQLITE_ROW)
      p.readings.push_back(sqlite3_column_double(r.get(), 0));
    out.push_back(std::move(p));
  }
  return out;
}

std::string defaultStorePath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "share";
  else
    base = ".";
  return (base / "tavix" / "verify.db").string();
}

}  // namespace verify
