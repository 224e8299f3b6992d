// A small SVG plot of a function's errors against their limits: one column per point, the
// limit band drawn as a bar from −limit to +limit, the error as a dot (red outside the band),
// both as a share of the limit so that every point fits one scale. Each phase of the run
// (as found, as left) has its own colour.
#pragma once

#include <string>
#include <vector>

namespace verify {

struct PlotPoint {
  std::string label;
  std::string phase;
  double share = 0;  // error ÷ limit, signed
};

// The SVG element (no XML declaration), `title` above it; every text escaped.
std::string errorPlot(const std::string& title, const std::vector<PlotPoint>& points);

}  // namespace verify
