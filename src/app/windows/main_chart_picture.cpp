/*
 * Turns a set of scores into a bar chart beside the calibration bars and writes it to a temporary
 * PNG file that the picture object owns. Drawing first drops the object's earlier file and clears
 * unheld leftovers, then creates and holds a new file and renders into it. The file lasts until
 * the next drawing, a removal or the object's end.
 */
#include "app/windows/main_chart_picture.h"

#include <unistd.h>

#include <algorithm>

#include "core/translation/language.h"
#include "kits/chart/chart_renderer.h"
#include "platform/held_entry.h"
#include "system/folders_and_text.h"

namespace app {
namespace {

using kits::chart::Colour;
using kits::chart::FillAreaDraw;

FillAreaDraw Solid(const Colour& colour) { return FillAreaDraw{colour, colour}; }

std::string Translated(const std::string& english) {
  return core::Language::Translate(english, core::Language::kEnglish, core::Language::GetLanguage());
}

const Colour kWhite{255, 255, 255};
constexpr char kPicturePrefix[] = "vantrel-chart-";
constexpr char kPictureSuffix[] = ".png";

}  // namespace

// Never below the calibration and never above five times it: with a calibration of 100, a largest
// value of 80 gives 100, 320 gives 320 and 900 gives 500.
double MainChartAxisMaximum(const std::vector<double>& values, double calibration) {
  double largest = calibration;
  for (double value : values) largest = std::max(largest, value);
  return std::min(5 * calibration, largest);
}

kits::chart::BarPlot MainComparisonPlot(const MainScores& scores) {
  kits::chart::BarPlot plot;
  plot.dataset.labels = {Translated("Overall"), "PR", "CR", "RE"};
  // The same order as the labels above, since values and labels are matched only by position.
  const std::vector<double> values = {scores.overall_performance, scores.pr_performance, scores.cr_performance,
                                      scores.re_performance};
  std::vector<double> calibrations;
  for (const std::string& label : plot.dataset.labels) {
    // A category whose label is empty gets a calibration of 0 instead of the usual height.
    calibrations.push_back(label.empty() ? 0 : kMainChartCalibration);
  }
  plot.dataset.series = {{Translated("This System"), values}, {Translated("Calibration"), calibrations}};
  plot.renderer.bar_width = 25;
  plot.renderer.serie_gap = 0;
  plot.renderer.base = 0;
  plot.renderer.serie_draws = {Solid(Colour{97, 185, 249}), Solid(Colour{236, 32, 39})};
  plot.value_axis.margin_low = 20;
  plot.value_axis.margin_high = 0;
  plot.value_axis.integer_values = true;
  plot.value_axis.min = 0;
  plot.value_axis.max = MainChartAxisMaximum(values, kMainChartCalibration);
  plot.category_axis.margin_low = 60;
  plot.category_axis.margin_high = 60;
  plot.vertical_axis_grid = true;
  plot.legend.shown = true;
  plot.legend.background = Solid(kWhite);
  plot.legend.symbol_text_gap = 2;
  plot.legend.margin = 2;
  plot.background = Solid(kWhite);
  return plot;
}

MainChartPicture::~MainChartPicture() { Remove(); }

// Deletes the file while it is still held, then lets go of it. The cleared path makes a repeated
// call harmless, as when the destructor follows a failed drawing.
void MainChartPicture::Remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  held_.reset();
}

// On failure `error` is set here or left to the renderer, and the earlier picture is already gone.
bool MainChartPicture::Draw(const MainScores& scores, std::string* error) {
  Remove();
  const std::string temp = sys::GetTempDirectory();
  // The pictures of windows whose process was killed, or ended by the
  // machine's reboot, go first: nobody else removes them.
  platform::RemoveUnheldEntries(platform::EntryKind::kFile, temp, kPicturePrefix, kPictureSuffix);
  // Made exclusively, readable and writable by its owner only: nobody can
  // put a file or a link in its place first.
  held_ = std::make_unique<platform::HeldEntry>(platform::EntryKind::kFile, temp, kPicturePrefix, kPictureSuffix);
  if (held_->path().empty()) {
    held_.reset();
    *error = "cannot make a temporary file for the chart";
    return false;
  }
  // Stored before rendering, so that Remove can delete a partly written file when the renderer
  // fails.
  path_ = held_->path();
  const kits::chart::Chart chart{std::string(), Solid(kWhite)};
  if (!kits::chart::RenderBarChart(chart, MainComparisonPlot(scores), kMainChartWidth, kMainChartHeight, path_,
                                   error)) {
    Remove();
    return false;
  }
  return true;
}

}  // namespace app
