// Where the simulated HP34401A keeps what its adjustments changed between runs: a text file,
// one entry a line, rewritten whole after each adjustment.
//
//   line                                     meaning
//   # ...                                    a comment; blank lines are skipped too
//   count N                                  the calibration count (CAL:COUN?)
//   adjust FUNCTION RANGE OFFSET GAIN        one range's adjustment; FUNCTION as CONFigure?
//                                            names it (VOLT, VOLT:AC, CURR, CURR:AC, RES,
//                                            FRES, FREQ, PER), RANGE in its unit (0 for FREQ
//                                            and PER), OFFSET in its unit, GAIN a factor
#pragma once

#include <string>

#include "sim/meter_model.h"

namespace sim {

// Loads the file into `meter`. A file that does not exist yet is an empty state. False, with
// the reason naming the line, when the file cannot be read or a line is malformed; the meter
// is then left as it was.
bool loadMeterState(const std::string& path, MeterModel& meter, std::string* why);

// Writes the meter's count and adjustments. False, with the reason, when it cannot.
bool saveMeterState(const std::string& path, const MeterModel& meter, std::string* why);

}  // namespace sim
