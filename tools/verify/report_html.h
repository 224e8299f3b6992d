// The report of one run as a self-contained HTML page: the run's header (procedure, meter,
// operator, environment, times), the as-found / as-left table with pass or fail for each point,
// the adjustment steps when the meter was adjusted, and one SVG plot per function of the errors
// against their limits. No scripts, styles or
// pictures from elsewhere; every text from the store is escaped.
#pragma once

#include <string>
#include <vector>

#include "tools/verify/results_store.h"

namespace verify {

std::string reportHtml(const RunRecord& run, const std::vector<PointRecord>& points,
                       const std::vector<AdjustmentRecord>& adjustments = {});

}  // namespace verify
