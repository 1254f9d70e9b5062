// The chart kit's pictures, decoded by an independent PNG reader
// (png_probe.py, standard-library python) and checked pixel by pixel.

#include "kits/chart/chart_renderer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "kits/chart_probe.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using namespace kits::chart;

// Draws small charts into a temporary folder and has the picture read back as the columns that
// hold one exact colour, from which positions and heights are compared with what the plotted
// values imply. Bars, lines and grid lines each get a colour of their own, so one probe isolates
// one element. The tests sharing the fixture write to a single path, so a picture must be probed
// before the next one is drawn over it. Heights are compared with one another rather than with
// fixed pixel counts, which leaves the size of the plot area free to change. The axis label cases
// need no picture and call the label calculation directly.
const Colour kThisSystem{0, 112, 192};
const Colour kCalibration{192, 0, 0};
const Colour kPowerLine{2, 161, 255};

using chart_probe::Bar;
using chart_probe::Column;
using chart_probe::Bars;
using chart_probe::Probe;
using chart_probe::ProbeColour;

// Pairs each value with a calibration bar of constant height. An empty label marks an unused
// category, whose calibration is 0, so that no bar is expected there. `values` needs one entry per
// label: a series of another length is refused by the renderer.
BarPlot ComparisonPlot(const std::vector<std::string>& labels, const std::vector<double>& values, double calibration,
                       double axis_max) {
  BarPlot plot;
  plot.dataset.labels = labels;
  plot.dataset.series.push_back({"This System", values});
  std::vector<double> calibrations;
  for (const auto& label : labels) calibrations.push_back(label.empty() ? 0 : calibration);
  plot.dataset.series.push_back({"Calibration", calibrations});
  plot.renderer.bar_width = 25;
  // Both colours of a pair are the same, so the probe finds the whole bar under one colour.
  plot.renderer.serie_draws = {{kThisSystem, kThisSystem}, {kCalibration, kCalibration}};
  plot.value_axis.margin_low = 20;
  plot.value_axis.integer_values = true;
  plot.value_axis.max = axis_max;
  plot.category_axis.margin_low = 60;
  plot.category_axis.margin_high = 60;
  plot.legend.shown = true;
  return plot;
}

class ChartTest : public ::testing::Test {
 protected:
  std::string Png() const { return dir_.File("chart.png"); }
  testing_support::TempDir dir_;
  Chart chart_;
  std::string error_;
};

TEST_F(ChartTest, BarsStandWhereAndAsHighAsTheirValues) {
  const BarPlot plot = ComparisonPlot({"PR", "CR", "RE"}, {1250, 500, 1000}, 1000, 1250);
  ASSERT_TRUE(RenderBarChart(chart_, plot, 525, 300, Png(), &error_)) << error_;
  const Probe mine = ProbeColour(Png(), kThisSystem);
  const Probe calibration = ProbeColour(Png(), kCalibration);
  EXPECT_EQ(mine.width, 525);
  EXPECT_EQ(mine.height, 300);
  const auto bars = Bars(mine, 20);  // legend symbols are narrower
  const auto cal_bars = Bars(calibration, 20);
  ASSERT_EQ(bars.size(), 3u);
  ASSERT_EQ(cal_bars.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bars[i].right - bars[i].left + 1, 25);
    // Side by side, this system's bar first, both on one base line.
    EXPECT_EQ(cal_bars[i].left, bars[i].right + 1);
    EXPECT_NEAR(cal_bars[i].bottom, bars[i].bottom, 1);
    // The first bar stands for 1250, so the calibration of 1000 must reach 0.8 of its height.
    // Using that bar as the yardstick avoids knowing how many pixels the margins and the legend
    // take.
    EXPECT_NEAR(cal_bars[i].height(), bars[0].height() * 1000.0 / 1250.0, 2);
  }
  EXPECT_NEAR(bars[1].height(), bars[0].height() * 500.0 / 1250.0, 2);
  EXPECT_NEAR(bars[2].height(), cal_bars[2].height(), 1);
  EXPECT_LT(bars[0].right, bars[1].left);
  EXPECT_LT(bars[1].right, bars[2].left);
}

TEST_F(ChartTest, AnEmptyCategoryHasNoBarsAndValuesAboveTheAxisAreCut) {
  // The second category of a single-scenario chart is empty; 12000 stands
  // above the axis maximum and reaches only the top.
  const BarPlot plot = ComparisonPlot({"PR", ""}, {12000, 0}, 1000, 10000);
  ASSERT_TRUE(RenderBarChart(chart_, plot, 350, 300, Png(), &error_)) << error_;
  const auto bars = Bars(ProbeColour(Png(), kThisSystem), 20);
  const auto cal_bars = Bars(ProbeColour(Png(), kCalibration), 20);
  ASSERT_EQ(bars.size(), 1u);
  ASSERT_EQ(cal_bars.size(), 1u);
  // The cut bar is as high as the axis, 10000, so a calibration of 1000 is a tenth of it. Had the
  // axis stretched to hold 12000, the calibration would be only a twelfth.
  EXPECT_NEAR(cal_bars[0].height(), bars[0].height() / 10.0, 2);
  EXPECT_LT(bars[0].right, 350 / 2);
}

TEST_F(ChartTest, LinesSpanTheirExtentOnBothAxes) {
  // Draws a level line from 0 to `x_end` on axes that stay fixed at 10 and 40, and returns where
  // it landed. Each call overwrites the picture, but the returned Probe holds its own numbers and
  // stays valid.
  auto line = [&](double x_end, double level, int width, int height) {
    XYPlot plot;
    plot.series.push_back({"power", {{0, level}, {x_end / 2, level}, {x_end, level}}});
    plot.renderer.serie_pens = {{kPowerLine, 2}};
    plot.left_axis.max = 40;
    plot.left_axis.label_count = 11;
    plot.left_axis.margin_low = 20;
    plot.left_axis.margin_high = 5;
    plot.left_axis.title = "Power (watts)";
    plot.bottom_axis.max = 10;
    plot.bottom_axis.label_count = 3;
    plot.bottom_axis.margin_high = 20;
    plot.bottom_axis.title = "Time (minutes)";
    plot.bottom_axis.label_pen = {{167, 167, 167}, 1};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this lambda
    // has to return a Probe.
    EXPECT_TRUE(RenderLineChart(chart_, plot, width, height, Png(), &error_)) << error_;
    Probe probe = ProbeColour(Png(), kPowerLine);
    EXPECT_EQ(probe.width, width);
    EXPECT_EQ(probe.height, height);
    return probe;
  };
  const Probe full = line(10, 10, 480, 240);
  const Probe half = line(5, 10, 480, 240);
  ASSERT_FALSE(full.columns.empty());
  ASSERT_FALSE(half.columns.empty());
  EXPECT_EQ(full.columns.front().x, half.columns.front().x);
  // Held as double so that the ratio below is not an integer division, which would give 0.
  const double full_extent = full.columns.back().x - full.columns.front().x;
  const double half_extent = half.columns.back().x - half.columns.front().x;
  EXPECT_NEAR(half_extent / full_extent, 0.5, 0.01);

  // Index 50 picks a column inside the line, away from its ends. Picture rows count downwards, so
  // a higher level has a smaller `top`, and level 20 must lie midway between 10 and 30.
  const int row10 = line(10, 10, 480, 240).columns[50].top;
  const int row20 = line(10, 20, 480, 240).columns[50].top;
  const int row30 = line(10, 30, 480, 240).columns[50].top;
  EXPECT_LT(row30, row20);
  EXPECT_NEAR(row20, (row10 + row30) / 2.0, 1);
}

// The label count is a wish, and whole-number labels come first. With a maximum of 25 and 13
// labels the step would be 25 / 12 = 2.08, so steps of 5 give six labels instead. With 1250 and 5
// labels, 312.5 becomes 500, and the next label after 1000 would pass the maximum.
TEST(ChartAxisTest, LabelsStandAtTheValuesTheyShow) {
  struct Case {
    double max;
    int count;
    bool integer_values;
    std::vector<double> values;
  } cases[] = {
      {20, 11, true, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},  // even whole steps keep the count
      {10, 3, true, {0, 5, 10}},
      {0, 1, true, {0}},                      // an empty time axis
      {25, 13, true, {0, 5, 10, 15, 20, 25}},  // steps of 2.08 would label 2 at 2.08
      {35, 15, true, {0, 5, 10, 15, 20, 25, 30, 35}},
      {1250, 5, true, {0, 500, 1000}},        // steps of 312.5: the top stays unlabelled
      {1000, 5, true, {0, 250, 500, 750, 1000}},
      {1, 5, false, {0, 0.25, 0.5, 0.75, 1}},  // fractions may stand anywhere
  };
  for (const Case& c : cases) {
    NumberAxis axis;
    axis.max = c.max;
    axis.label_count = c.count;
    axis.integer_values = c.integer_values;
    EXPECT_EQ(AxisLabelValues(axis), c.values) << c.max << " with " << c.count << " labels";
  }
}

// Grid lines in a colour of their own, one per label.
class MarkedGrid : public LabelColourer {
 public:
  // The index is ignored so that a single probe finds all the grid lines.
  Colour GetColour(int) const override { return Colour{0, 200, 0}; }
};

TEST_F(ChartTest, EveryGridLineHasItsLabelsValue) {
  XYPlot plot;
  plot.left_axis.max = 25;
  plot.left_axis.label_count = 13;
  plot.left_axis.integer_values = true;
  plot.left_axis.margin_low = 20;
  plot.left_axis.label_colourer = std::make_shared<MarkedGrid>();
  plot.bottom_axis.max = 10;
  plot.bottom_axis.label_count = 3;
  ASSERT_TRUE(RenderLineChart(chart_, plot, 480, 240, Png(), &error_)) << error_;
  const Probe grid = ProbeColour(Png(), Colour{0, 200, 0});
  ASSERT_FALSE(grid.columns.empty());
  // A column from the middle crosses all the lines, and its count of 6 also means that each line
  // is one pixel thick.
  const Column& middle = grid.columns[grid.columns.size() / 2];
  // 0, 5, ..., 25: six lines, evenly spaced from the axis's foot to its top.
  EXPECT_EQ(middle.count, 6);
  // Six lines enclose five gaps, so equal whole-pixel gaps make the distance a multiple of five,
  // for instance 200 for gaps of 40.
  EXPECT_EQ((middle.bottom - middle.top) % 5, 0);
}

TEST_F(ChartTest, BadRequestsFailAndLeaveNoPicture) {
  const BarPlot good = ComparisonPlot({"PR"}, {100}, 1000, 1000);
  BarPlot ragged = good;
  ragged.dataset.series[0].values.push_back(5);
  EXPECT_FALSE(RenderBarChart(chart_, good, 0, 300, Png(), &error_));
  EXPECT_FALSE(RenderBarChart(chart_, ragged, 350, 300, Png(), &error_));
  EXPECT_FALSE(RenderLineChart(chart_, XYPlot{}, 300, -1, Png(), &error_));
  EXPECT_FALSE(RenderBarChart(chart_, good, 350, 300, dir_.File("missing/chart.png"), &error_));
  EXPECT_FALSE(error_.empty());
  // `-A` lists hidden entries too, so a leftover temporary file would show. This has to run before
  // the successful rendering below, which puts a picture in the folder.
  EXPECT_EQ(testing_support::RunProcess({"ls", "-A", dir_.path()}).output, "");
  // An empty line chart (no samples) still draws its axes.
  EXPECT_TRUE(RenderLineChart(chart_, XYPlot{}, 300, 200, Png(), &error_)) << error_;
}

}  // namespace
