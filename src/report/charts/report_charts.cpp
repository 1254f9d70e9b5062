/*
 * Builds the plots for the report's two charts and has the chart kit draw them. The figures are
 * scaled first: ComparisonAxisMaximum and ScalePowerSamples work out axis limits from the data
 * without touching files. Each Render function then fills a plot and hands a drawing lambda to
 * RenderPicture, which asks the current ChartFolder for a file path, runs the lambda on it and
 * reports failures to the log and the folder.
 */
#include "report/charts/report_charts.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/tables/scores.h"
#include "core/translation/language.h"
#include "kits/chart/chart_renderer.h"
#include "platform/numbers.h"
#include "report/charts/chart_folder.h"
#include "system/folders_and_text.h"

namespace report {
namespace {

using kits::chart::Colour;
using kits::chart::FillAreaDraw;

// Both members get the same colour, so the area comes out in one flat shade.
FillAreaDraw Solid(const Colour& colour) { return FillAreaDraw{colour, colour}; }

std::string TranslatedLabel(const std::string& english) {
  return core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage());
}

// An axis of the power chart: integer labels from 0 to `max`, and the look
// both of its axes share.
void SetPowerAxis(kits::chart::NumberAxis* axis, const std::string& title, double margin_low, double margin_high,
                  int label_count, double max, const Colour& label_pen) {
  // Both axes start at 0 and label whole numbers; the caller works out the maximum and the label
  // count together.
  axis->margin_low = margin_low;
  axis->margin_high = margin_high;
  axis->label_count = label_count;
  axis->min = 0;
  axis->max = max;
  axis->label_pen = kits::chart::Pen{label_pen, 1};
  axis->integer_values = true;
  axis->title = title;
  axis->label_text_colour = Colour{105, 105, 105};
  axis->title_colour = Colour{100, 100, 100};
  axis->title_font_size = 12;
  axis->title_bold = true;
  axis->label_font_size = 10;
}

// Draws through `draw` into a new picture file of the current folder.
template <typename Draw>
std::string RenderPicture(const char* tag, Draw draw) {
  // With no current folder the path stays empty, so the test below covers both a missing folder
  // and one that cannot supply a file.
  const ChartFolder* folder = ChartFolder::Current();
  const std::string path = folder != nullptr ? folder->NewPictureFile() : std::string();
  if (path.empty()) {
    wxLogVerbose("%s: No folder for the chart picture", tag);
    // The path is also empty when there is no folder at all, and then there is nothing to note the
    // failure on.
    if (folder != nullptr) folder->NoteFailure("cannot make a file for a chart picture in " + sys::GetTempDirectory());
    return path;
  }
  std::string error;
  if (!draw(path, &error)) {
    wxLogError("%s: %s", tag, wxString::FromUTF8(error));
    // A non-empty path can only have come from the folder, so the pointer needs no second test
    // here.
    folder->NoteFailure(error);
  }
  return path;
}

}  // namespace

// Testing against 0 also sends negative odd steps to the first colour, since their remainder is
// -1.
Colour CustomLabelColourer::GetColour(int step) const { return step % 2 != 0 ? first_ : second_; }

double ComparisonAxisMaximum(const std::vector<double>& values, double calibration) {
  // Starting from the calibration value keeps the axis from ending below it. With a calibration of
  // 1000, values 800 and 1500 give 1500, while 25000 is cut to 10000.
  double maximum = calibration;
  for (double value : values) maximum = std::max(maximum, value);
  return std::min(maximum, 10 * calibration);
}

PowerChartScale ScalePowerSamples(const std::string& power_list) {
  PowerChartScale scale;
  const std::vector<std::string> tokens = sys::Tokenize(power_list, ";\r\n ");
  const double n = static_cast<double>(tokens.size());
  // Rounds up to blocks of 300 samples, each worth 5 minutes: 300 samples give 5, 301 give 10 and
  // none gives 0.
  scale.time_max = std::trunc((n + 299) / 300) * 5;
  // One label per 5 minutes plus the one at 0, so 10 minutes get 3; from 50 minutes on the count
  // stays at 11.
  scale.time_labels = static_cast<int>(std::min(scale.time_max / 5 + 1, 11.0));
  if (tokens.empty()) return scale;  // axes 0 to 15 W with 15 labels
  double level = 15;
  for (size_t i = 0; i < tokens.size(); ++i) {
    double watts = platform::ParseLeadingReal(tokens[i]);
    if (!std::isfinite(watts)) watts = 0;  // a meter's "nan" or "inf" must not size the axis
    // The level starts at 15 and rises to the whole number above a larger sample: 42.7 W makes it
    // 43.
    if (watts > level) level = std::trunc(watts) + 1;
    // The position comes from the index, so a sample counted as 0 W still keeps its second and
    // later points do not shift.
    scale.points.emplace_back(static_cast<double>(i) / 60, watts);
  }
  // Goes to the next multiple of 5 strictly above the level: 43 gives 45, 45 gives 50. A list
  // whose samples stay within 15 W therefore gets 20, not the 15 of an empty list.
  scale.power_max = std::trunc((level + 5) / 5) * 5;
  // About one label per 2 W, at most 15: 20 W gives 11 and 30 W already reaches the cap.
  scale.power_labels = static_cast<int>(std::min(std::floor(scale.power_max / 2) + 1, 15.0));
  return scale;
}

namespace Results {

std::string RenderComparisonChart(const std::vector<std::string>& labels, const std::vector<double>& values,
                                  int width, int height, double axis_margin, double calibration,
                                  const Colour& background, const Colour& this_system,
                                  const Colour& calibration_colour, double bar_width) {
  kits::chart::BarPlot plot;
  plot.dataset.labels = labels;
  std::vector<double> calibrations;
  // Built from the labels, so this series has one entry per category; an empty label marks a
  // filler category that must show no calibration bar.
  for (const std::string& label : labels) calibrations.push_back(label.empty() ? 0 : calibration);
  plot.dataset.series.push_back({TranslatedLabel("This System"), values});
  plot.dataset.series.push_back({TranslatedLabel("Calibration"), calibrations});
  plot.renderer.bar_width = bar_width;
  plot.renderer.serie_gap = 0;
  plot.renderer.base = 0.0;
  // The fills are in the order in which the two series were added above; changing one order
  // without the other would swap the colours.
  plot.renderer.serie_draws = {Solid(this_system), Solid(calibration_colour)};
  plot.value_axis.margin_low = 20;
  plot.value_axis.margin_high = 0;
  plot.value_axis.integer_values = true;
  plot.value_axis.min = 0;
  plot.value_axis.max = ComparisonAxisMaximum(values, calibration);
  plot.vertical_axis_grid = true;
  plot.category_axis.margin_low = axis_margin;
  plot.category_axis.margin_high = 60;
  plot.legend.shown = true;
  plot.legend.background = Solid(background);
  plot.legend.symbol_text_gap = 2;
  plot.legend.margin = 2;
  plot.background = Solid(background);
  kits::chart::Chart chart{std::string(), Solid(background)};
  // The lambda captures locals by reference, which holds because RenderPicture calls it before
  // returning and does not keep it.
  return RenderPicture("Results::RenderComparisonChart", [&](const std::string& path, std::string* error) {
    return kits::chart::RenderBarChart(chart, plot, width, height, path, error);
  });
}

std::string RenderPowerChart(int project_id, int scenario_id, int width, int height) {
  const PowerChartScale scale = ScalePowerSamples(core::Scores::GetPowerList(project_id, scenario_id, 1));
  kits::chart::XYPlot plot;
  // Without samples no series is added, but the axes are still set up below, so the picture shows
  // an empty chart.
  if (!scale.points.empty()) {
    plot.series.push_back({std::string(), scale.points});
    plot.renderer.serie_pens = {kits::chart::Pen{Colour{2, 161, 255}, 2}};
  }
  plot.background = Solid(Colour{255, 255, 255});
  // The label pen is white on a white background, so what it draws on this axis cannot be seen;
  // the time axis uses grey.
  SetPowerAxis(&plot.left_axis, "Power (watts)", 20, 5, scale.power_labels, scale.power_max, Colour{255, 255, 255});
  SetPowerAxis(&plot.bottom_axis, "Time (minutes)", 0, 20, scale.time_labels, scale.time_max, Colour{167, 167, 167});
  plot.bottom_axis.label_colourer = std::make_shared<CustomLabelColourer>();
  plot.vertical_axis_grid = true;
  kits::chart::Chart chart{std::string(), Solid(Colour{255, 255, 255})};
  return RenderPicture("Results::RenderPowerChart", [&](const std::string& path, std::string* error) {
    return kits::chart::RenderLineChart(chart, plot, width, height, path, error);
  });
}

}  // namespace Results
}  // namespace report
