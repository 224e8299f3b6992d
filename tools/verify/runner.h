// Runs a verification procedure: for each point the calibrator's output (through the driver),
// the settle time, the meter's readings (through the DMM control), and the result written to
// the store at once. With adjustment asked for and points failing, the meter is adjusted and
// verified again: "as found" and "as left" in one run. A resumed run measures only the points
// it does not hold yet.
//
// Safety: the calibrator's terminal goes off whenever the function changes, at the end, when the
// host asks to stop and after every failure; a point above 30 V runs only when allowed and ramps
// behind the ramp window; a point whose output failed is stored as such, never with readings.
//
// Time: the meter is set up while the output settles, so its own pauses cost nothing beyond the
// settle time. The floor of a run is the time it cannot avoid: the driver's calls (its pauses,
// boards and link), the settle times, the meter's integration (or filter, or gate) times and the
// characters of its readings on its line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "platform/event_loop.h"
#include "tools/verify/procedure.h"
#include "tools/verify/results_store.h"
#include "tools/verify/source_plan.h"

namespace verify {

inline constexpr const char* kAsFound = "as found";
inline constexpr const char* kAsLeft = "as left";

struct RunSettings {
  std::string procedurePath;
  bool adjust = false;
  bool allowHighVoltage = false;
  std::optional<int64_t> resume;
  std::string operatorName;
  std::optional<double> temperature;
  std::optional<double> humidity;
  std::string securityCode;  // for --adjust; never printed or stored
};

// One point as it will run: its place in the file, what the calibrator puts out, or why not.
struct PlannedPoint {
  int index = 0;
  const Point* point = nullptr;
  SourceSetting source;
  std::string skip;  // empty when it runs
};

// The points in the order they run: the file's, or with `order = "free"` each function's points
// ordered by calibrator function and range, meter range and value, so that ranges change and
// outputs ramp as little as they can.
std::vector<PlannedPoint> planPoints(const Procedure& p, bool allowHighVoltage);

// What --dry-run prints: every point with what would be set and measured.
void printPlan(const Procedure& p, const RunSettings& s, std::ostream& out);

struct Bench {
  automation::Dispatch& driver;
  automation::Dispatch& dmm;
  platform::EventLoop& loop;
  int16_t meterPort = 2;
  std::function<bool()> stopRequested;  // Ctrl+C and the like
  std::ostream& out;                    // progress lines
  // Characters per second on the meter's line (9600,n,8,2: 872.7).
  double meterCharactersPerSecond = 9600.0 / 11;
};

enum class RunEnd { Complete, Interrupted, Failed };

struct RunOutcome {
  int64_t runId = 0;
  RunEnd end = RunEnd::Failed;
  std::string error;                                        // why it failed
  int passed = 0, failed = 0, skipped = 0, unmeasured = 0;  // of the last phase run
  bool adjusted = false;
  double elapsedS = 0;
  double floorS = 0;
};

RunOutcome runProcedure(const Procedure& p, const RunSettings& s, Bench& bench,
                        ResultsStore& store);

}  // namespace verify
