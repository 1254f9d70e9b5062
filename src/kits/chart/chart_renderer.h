#pragma once
// Draws a chart off-screen into a PNG file of exactly the asked size. Needs
// no display. False (with a reason in `error`) for a size that is not
// positive, a plot whose series do not fit its categories, or a file that
// cannot be written; a failed write leaves no file.

#include <string>
#include <vector>

#include "kits/chart/chart_model.h"

namespace kits::chart {

// The values an axis labels, from its low end up; each label and its grid
// line stand at exactly that value. The axis's label count is kept when its
// steps are even; an axis of whole numbers whose even steps would not be
// whole labels fewer values, at a round step (1, 2 or 5 times a power of ten).
std::vector<double> AxisLabelValues(const NumberAxis& axis);

bool RenderBarChart(const Chart& chart, const BarPlot& plot, int width, int height, const std::string& png_path,
                    std::string* error);
bool RenderLineChart(const Chart& chart, const XYPlot& plot, int width, int height, const std::string& png_path,
                     std::string* error);

}  // namespace kits::chart
