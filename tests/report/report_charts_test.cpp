// The report's comparison and power charts: axis scaling, the picture
// files (where, which modes, removed with their folder) and what they show,
// decoded by the independent PNG reader of the kit tests.

#include "report/charts/report_charts.h"

#include <sys/stat.h>

#include <sstream>

#include "kits/chart_probe.h"
#include "pages_fixture.h"
#include "platform/files.h"
#include "report/charts/chart_folder.h"

namespace {

using kits::chart::Colour;
using pages_test::PagesTest;
using report::Results::RenderComparisonChart;
using report::Results::RenderPowerChart;

// Checks the report's two charts, first the arithmetic of their axes and then the finished
// pictures. The picture tests render a PNG, search it for one exact colour and measure where that
// colour lies, so bars and lines are judged by their pixels. Rendering depends on a chart folder
// being available: without one the result is an empty path, and when the folder object goes, its
// pictures go with it. Heights are compared as ratios within a picture or between pictures of
// equal size, with a small tolerance for rounding to pixels.
const Colour kBackground{239, 239, 239};
const Colour kThisSystem{0, 112, 192};
const Colour kCalibration{192, 0, 0};
// Unlike the three colours above, this one is not passed to the renderer. It has to equal the
// colour RenderPowerChart draws with, or the probes find no line.
const Colour kPowerLine{2, 161, 255};

using chart_probe::Bar;
using chart_probe::Bars;
using chart_probe::Probe;
using chart_probe::ProbeColour;

TEST(ReportChartsTest, PowerAxesFollowTheSamples) {
  // Joins count copies of the value with semicolons and puts none at the end.
  auto samples = [](int count, const std::string& value) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? ";" : "") + value;
    return list;
  };
  // Samples lie one second apart and the time axis is in minutes, so 300 samples fit on 5 minutes
  // and one more extends it to 10. In the cases with samples, the number of power labels is half
  // the maximum, cut to a whole number, plus one: 20 W gives 11 and 25 W gives 13, with 15 as the
  // upper limit.
  const struct {
    std::string list;
    double time_max;
    int time_labels;
    double power_max;
    int power_labels;
  } cases[] = {
      {samples(300, "10"), 5, 2, 20, 11},
      {samples(301, "10"), 10, 3, 20, 11},
      {samples(3600, "15.0"), 60, 11, 20, 11},
      {"20.0;1", 5, 2, 25, 13},                  // 20.0 sets the level to 21
      {"20.0;20.5;21.0", 5, 2, 25, 13},          // neither passes 21
      {"3 29.5\r\n1", 5, 2, 35, 15},             // 30 -> 35 W, 18 labels capped at 15
      {"", 0, 1, 15, 15},                        // no samples: empty axes
      {"nan;inf;1e999;-inf;5", 5, 2, 20, 11},    // not numbers: 0 W
  };
  for (const auto& c : cases) {
    const report::PowerChartScale scale = report::ScalePowerSamples(c.list);
    // Only the first 40 characters are printed, as some of the lists hold thousands.
    EXPECT_EQ(scale.time_max, c.time_max) << c.list.substr(0, 40);
    EXPECT_EQ(scale.time_labels, c.time_labels) << c.list.substr(0, 40);
    EXPECT_EQ(scale.power_max, c.power_max) << c.list.substr(0, 40);
    EXPECT_EQ(scale.power_labels, c.power_labels) << c.list.substr(0, 40);
  }
  // Two adjacent separators make an empty sample, trailing ones none.
  const report::PowerChartScale gap = report::ScalePowerSamples("10.5;;11;\n");
  ASSERT_EQ(gap.points.size(), 3u);
  // The empty sample counts as 0 W but keeps its second, so the next value stands at 2/60 of a
  // minute. The comparison is exact, so the expected time is written as the same division.
  EXPECT_EQ(gap.points[1], (std::pair<double, double>{1.0 / 60, 0}));
  EXPECT_EQ(gap.points[2], (std::pair<double, double>{2.0 / 60, 11}));
  // Text that is not a number also becomes 0 W without shifting the samples after it.
  EXPECT_EQ(report::ScalePowerSamples("1;2;abc;4").points[2].second, 0);
}

TEST(ReportChartsTest, ComparisonAxisAndLabelColours) {
  // The axis ends at the largest of the scores and the calibration value, but never above 10000.
  // So 1250 beats 1000, 12000 is cut to 10000, and scores below 1000, or none at all, give 1000.
  EXPECT_EQ(report::ComparisonAxisMaximum({1250, 980}, 1000), 1250);
  EXPECT_EQ(report::ComparisonAxisMaximum({12000}, 1000), 10000);
  EXPECT_EQ(report::ComparisonAxisMaximum({400, 999}, 1000), 1000);
  EXPECT_EQ(report::ComparisonAxisMaximum({}, 1000), 1000);
  report::CustomLabelColourer colourer;
  // The label colour must be the same grey whatever the step.
  for (int step : {0, 1, 2, 7}) {
    const Colour c = colourer.GetColour(step);
    EXPECT_EQ(c.red, 192);
    EXPECT_EQ(c.green, 192);
    EXPECT_EQ(c.blue, 192);
  }
}

TEST_F(PagesTest, PicturesArePrivateAndGoWithTheirFolder) {
  std::string folder, picture;
  {
    // Lives only to the end of this block; its destruction removes the folder, which the checks
    // after the block rely on. The render calls are not handed the folder and find it themselves.
    report::ChartFolder charts;
    ASSERT_TRUE(charts.IsOk());
    folder = charts.path();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(folder.rfind(installation_.dir() + "/Tmp/", 0), 0u) << folder;
    picture = RenderComparisonChart({"PR"}, {1200}, 350, 300, 175, 1000, kBackground, kThisSystem, kCalibration, 25);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.rfind(folder + "/", 0), 0u);
    EXPECT_EQ(picture.substr(picture.size() - 4), ".png");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: the owner alone may enter the
    // folder or read the picture.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(picture.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_GT(info.st_size, 0);
    // Two charts never share a file.
    EXPECT_NE(RenderPowerChart(1, 1, 200, 100), picture);
  }
  EXPECT_FALSE(platform::IsDirectory(folder));
  EXPECT_FALSE(platform::IsRegularFile(picture));
}

TEST(ReportChartsTest, WithoutAFolderNoPictureIsMade) {
  testing_support::TempDir tmp;
  // Points temporary files at an empty directory, where a stray picture would be noticed.
  testing_support::ScopedEnv tmpdir("TMPDIR", tmp.path());
  EXPECT_EQ(RenderComparisonChart({"PR"}, {1200}, 350, 300, 175, 1000, kBackground, kThisSystem, kCalibration, 25), "");
  // A minimum depth of 1 leaves out the directory itself, so no output means it is empty.
  auto listing = testing_support::RunProcess({"find", tmp.path(), "-mindepth", "1"});
  EXPECT_EQ(listing.output, "");
}

TEST_F(PagesTest, ComparisonBarsAreAsHighAsTheirValues) {
  const std::string png = RenderComparisonChart({"PR", "CR"}, {1250, 980}, 350, 300, 60, 1000, kBackground,
                                                kThisSystem, kCalibration, 25);
  const Probe mine = ProbeColour(png, kThisSystem);
  const Probe calibration = ProbeColour(png, kCalibration);
  EXPECT_EQ(mine.width, 350);
  EXPECT_EQ(mine.height, 300);
  const std::vector<Bar> bars = Bars(mine, 20), cal_bars = Bars(calibration, 20);  // legend symbols are narrower
  ASSERT_EQ(bars.size(), 2u);
  ASSERT_EQ(cal_bars.size(), 2u);
  // Top and bottom are both part of the bar, hence the + 1.
  const double top = bars[0].bottom - bars[0].top + 1;  // 1250 reaches the top of the axis
  // 980 / 1250 gives 78.4 percent of the full height, within two pixels.
  EXPECT_NEAR(bars[1].bottom - bars[1].top + 1, top * 980 / 1250, 2);
  // The calibration value is 1000 in both categories, so both bars reach 80 percent.
  for (const Bar& bar : cal_bars) EXPECT_NEAR(bar.bottom - bar.top + 1, top * 1000 / 1250, 2);
  EXPECT_EQ(cal_bars[0].left, bars[0].right + 1);  // side by side
  // The width is the last argument of the render call.
  EXPECT_EQ(bars[0].right - bars[0].left + 1, 25);

  // An empty category has neither bar; the background is the one asked for.
  const std::string single = RenderComparisonChart({"PR", ""}, {1200, 0}, 350, 300, 175, 1000, kBackground,
                                                   kThisSystem, kCalibration, 25);
  EXPECT_EQ(Bars(ProbeColour(single, kThisSystem), 20).size(), 1u);
  EXPECT_EQ(Bars(ProbeColour(single, kCalibration), 20).size(), 1u);
  // The background must show in more than 300 of the 350 pixel columns.
  EXPECT_GT(ProbeColour(single, kBackground).columns.size(), 300u);
}

TEST_F(PagesTest, PowerLineSpansItsSamplesAtTheirLevel) {
  const int project = MakeProject("power", 1, "PR", true);
  auto store = [&](int scenario, int count, const std::string& watts) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? ";" : "") + watts;
    Sql("INSERT INTO measure_energy (project_id, scenario_id, iteration, retry_count, measurement, power_list) VALUES (" +
        std::to_string(project) + ", " + std::to_string(scenario) + ", 1, 0, 1, '" + list + "');");
  };
  // Same axes for all (5 minutes, 0 to 20 W): 300 and 150 samples at 10 W,
  // 300 at 5 W and at 15 W.
  store(1, 300, "10");
  store(2, 150, "10");
  store(3, 300, "5");
  store(4, 300, "15");
  struct Line {
    int left, right, row;
  };
  // Reduces a chart to the first and last column of the line and its height in the middle column.
  // The samples are constant, so the middle stands for the whole line.
  auto line = [&](int scenario) {
    const std::string png = RenderPowerChart(project, scenario, 960, 480);
    const Probe probe = ProbeColour(png, kPowerLine);
    EXPECT_EQ(probe.width, 960);
    EXPECT_EQ(probe.height, 480);
    EXPECT_FALSE(probe.columns.empty());
    // A lambda that returns a value cannot use ASSERT, and front() on an empty list is undefined,
    // so a missing line returns zeros.
    if (probe.columns.empty()) return Line{0, 0, 0};
    return Line{probe.columns.front().x, probe.columns.back().x, probe.columns[probe.columns.size() / 2].top};
  };
  const Line full = line(1), half = line(2), low = line(3), high = line(4);
  EXPECT_EQ(half.left, full.left);
  // The line spans the gaps between samples: 149 gaps against 299, slightly less than half.
  EXPECT_NEAR(half.right - half.left, (full.right - full.left) * 149.0 / 299.0, 3);
  EXPECT_EQ(low.left, full.left);
  // Equal steps of power are equal steps of height.
  EXPECT_GT(low.row, full.row);
  EXPECT_GT(full.row, high.row);
  // From 5 to 10 W and from 10 to 15 W are equal steps, so the distances may differ by one pixel
  // at most.
  EXPECT_NEAR(low.row - full.row, full.row - high.row, 1);

  // No stored samples: axes only, no line.
  const std::string empty = RenderPowerChart(project, 99, 960, 480);
  ASSERT_FALSE(empty.empty());
  EXPECT_TRUE(ProbeColour(empty, kPowerLine).columns.empty());
  EXPECT_EQ(ProbeColour(empty, kPowerLine).width, 960);
}

}  // namespace
