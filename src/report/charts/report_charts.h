#pragma once
// The report's two charts, drawn off-screen into PNG files of the current
// ChartFolder (chart_folder.h): the bar chart that sets this system's
// ratings beside the calibration system's, and the line chart of the power
// drawn during a scenario's first iteration. Both return the picture's path,
// which the page markup puts into an "img"; the empty text when no picture
// file could be made (no folder held, or the folder is unusable). A picture
// whose drawing fails keeps its path but leaves no file behind. Either
// failure is noted on the folder held (ChartFolder::NoteFailure): a report
// that lacks one of its charts is not whole.
//
// GUI thread only: the builders call them while the report is made.

#include <string>
#include <utility>
#include <vector>

#include "kits/chart/chart_model.h"

namespace report {

// Colours the grid line of each label step of the time axis: the first
// colour at odd steps, the second at even ones (0 included). Both start as
// light grey.
class CustomLabelColourer : public kits::chart::LabelColourer {
 public:
  CustomLabelColourer() = default;
  kits::chart::Colour GetColour(int step) const override;

 private:
  kits::chart::Colour first_{192, 192, 192};
  kits::chart::Colour second_{192, 192, 192};
};

// The top of the comparison chart's value axis: the largest of the
// calibration value and the values, but never above ten times the
// calibration value.
double ComparisonAxisMaximum(const std::vector<double>& values, double calibration);

// What a power list becomes on the line chart. Samples are one a second;
// point i stands at i / 60 minutes.
struct PowerChartScale {
  std::vector<std::pair<double, double>> points;  // (minutes, watts)
  double time_max = 0;  // whole 5 minutes
  int time_labels = 1;
  double power_max = 15;
  int power_labels = 15;
};

// Splits the stored power list at ";", carriage return, line feed and
// blank (two adjacent separators make an empty sample, trailing ones none)
// and scales the axes to the samples. A sample with no leading number, or
// one that is not finite, counts as 0 W.
PowerChartScale ScalePowerSamples(const std::string& power_list);

namespace Results {

// Bars of `values` (series "This System") beside the calibration value
// (series "Calibration", none for a category with an empty label), on a
// picture of width x height pixels.
std::string RenderComparisonChart(const std::vector<std::string>& labels, const std::vector<double>& values,
                                  int width, int height, double axis_margin, double calibration,
                                  const kits::chart::Colour& background, const kits::chart::Colour& this_system,
                                  const kits::chart::Colour& calibration_colour, double bar_width);

// The power drawn during iteration 1 of the scenario, from the stored
// power list; an empty list gives empty axes (0 to 15 W, 0 to 0 minutes).
std::string RenderPowerChart(int project_id, int scenario_id, int width, int height);

}  // namespace Results
}  // namespace report
