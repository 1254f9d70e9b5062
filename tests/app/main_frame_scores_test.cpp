// The scores of the latest project on the main window's face and in its
// comparison chart, read from rows the sqlcipher shell wrote.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/windows/main_chart_picture.h"
#include "app/windows/main_scores.h"
#include "main_frame_fixture.h"

namespace {

using app::EnergyText;
using app::MainComparisonPlot;
using app::PerformanceText;
using main_frame_test::MainFrameTest;

// Where each value stands on the face.
const wxPoint kOverallPerformance(51, 145), kOverallEnergy(51, 269);
const wxPoint kPrPerformance(51, 420), kPrEnergy(51, 495);
const wxPoint kCrPerformance(376, 420), kCrEnergy(376, 495);
const wxPoint kRePerformance(695, 420);

// Kept performance values carry the 0.5 added for rounding.
TEST(MainScoreTextTest, ValuesAsTheFaceShowsThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float kept;
    const char* performance;
    const char* energy;
  } cases[] = {
      {1235.0f, "1235", "1235.00"},  // score 1234.5 rounds up
      {1234.9f, "1234", "1234.90"},  // score 1234.4 rounds down
      {12.5f, "12", "12.50"},
      {0.5f, "--", "0.50"},  // score 0: the 0.5 added must not show as "0"
      {0.0f, "--", "--"},    // nothing read
      {-2.5f, "--", "--"},   // score -3
      {-0.5f, "--", "--"},   // no score row (-1)
      {nan, "--", "--"},
      {inf, "--", "--"},
      {3e12f, "3000000053248", "3000000053248.00"},  // no overflow of an int
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    EXPECT_EQ(PerformanceText(c.kept), c.performance);
    EXPECT_EQ(EnergyText(c.kept), c.energy);
  }
}

TEST(MainScoreTextTest, ValueAxisEndsBetweenCalibrationAndFiveTimesIt) {
  struct Case {
    std::vector<double> values;
    double maximum;
  } cases[] = {
      {{7000, 10, 10, 10}, 5000}, {{800, 0, 0, 0}, 1000}, {{0, 0, 0, 0}, 1000},
      {{1000.5, 0, 2500.5, 0}, 2500.5}, {{-0.5, -0.5, -0.5, -0.5}, 1000}, {{5000.5, 0, 0, 0}, 5000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::MainChartAxisMaximum(c.values, 1000), c.maximum) << c.values[0] << " " << c.values[2];
  }
}

// Scores as stored (performance with its 0.5 not yet added) and the texts
// and chart bars the window makes of them.
TEST_F(MainFrameTest, LatestProjectsScoresOnTheFace) {
  struct Case {
    const char* name;
    const char* list;
    bool energy_test;
    std::vector<Score> scores;
    std::vector<std::pair<wxPoint, const char*>> texts;
    std::vector<double> bars;  // overall, PR, CR, RE
  } cases[] = {
      {"rounding and missing values",
       "PR,CR,RE",
       true,
       {{0, false, 1234.5}, {0, true, 12.5}, {11, false, 1234.4}, {11, true, 0}, {12, false, 0}, {12, true, -3},
        {13, false, -3}},
       {{kOverallPerformance, "1235"}, {kOverallEnergy, "12.50"}, {kPrPerformance, "1234"}, {kPrEnergy, "--"},
        {kCrPerformance, "--"}, {kCrEnergy, "--"}, {kRePerformance, "--"}},
       {1235, 1234.9, 0.5, -2.5}},
      {"not an energy test: energy rows are not shown",
       "PR,CR,RE",
       false,
       {{0, false, 2000}, {0, true, 12.5}, {11, false, 900}, {11, true, 3.25}, {12, true, 4}},
       {{kOverallPerformance, "2000"}, {kOverallEnergy, "--"}, {kPrPerformance, "900"}, {kPrEnergy, "--"},
        {kCrPerformance, "--"}, {kCrEnergy, "--"}},
       {2000.5, 900.5, -0.5, -0.5}},
      {"a scenario missing from the list",
       "PR,RE",
       true,
       {{0, false, 1500}, {11, false, 1400}, {11, true, 2.5}, {12, false, 1300}, {12, true, 7}, {13, false, 700}},
       {{kPrPerformance, "1400"}, {kPrEnergy, "2.50"}, {kCrPerformance, "--"}, {kCrEnergy, "--"},
        {kRePerformance, "700"}},
       {1500.5, 1400.5, 0, 700.5}},
      {"scenario names match exactly",
       "pr,CR ,RE",
       false,
       {{11, false, 1400}, {12, false, 1300}, {13, false, 700}},
       {{kPrPerformance, "--"}, {kCrPerformance, "--"}, {kRePerformance, "700"}},
       {-0.5, 0, 0, 700.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM project; DELETE FROM scores;");
    AddProject(c.list, c.energy_test, c.scores);
    app::StandAloneFrame* frame = MakeFrame();
    for (const auto& [at, text] : c.texts) {
      EXPECT_EQ(TextAt(at), text) << "at " << at.x << "," << at.y;
    }
    const kits::chart::BarPlot plot = MainComparisonPlot(frame->scores());
    ASSERT_EQ(plot.dataset.series.size(), 2u);
    ASSERT_EQ(plot.dataset.series[0].values.size(), c.bars.size());
    for (size_t i = 0; i < c.bars.size(); ++i) {
      // Kept as 32-bit floats.
      EXPECT_NEAR(plot.dataset.series[0].values[i], c.bars[i], 1e-3) << "bar " << i;
    }
    // The calibration bars stand whatever this system lacks.
    EXPECT_EQ(plot.dataset.series[1].values, std::vector<double>(4, 1000));
  }
}

TEST_F(MainFrameTest, FreshInstallationShowsDashesAndCalibrationBars) {
  app::StandAloneFrame* frame = MakeFrame();
  for (const wxPoint& at :
       {kOverallPerformance, kOverallEnergy, kPrPerformance, kPrEnergy, kCrPerformance, kCrEnergy, kRePerformance}) {
    EXPECT_EQ(TextAt(at), "--") << "at " << at.x << "," << at.y;
  }
  // The Responsiveness column has no energy value.
  EXPECT_EQ(TextAt(wxPoint(695, 495)), "<none>");
  const kits::chart::BarPlot plot = MainComparisonPlot(frame->scores());
  EXPECT_EQ(plot.dataset.labels, (std::vector<std::string>{"Overall", "PR", "CR", "RE"}));
  EXPECT_EQ(plot.dataset.series[0].name, "This System");
  EXPECT_EQ(plot.dataset.series[0].values, std::vector<double>(4, 0));
  EXPECT_EQ(plot.dataset.series[1].name, "Calibration");
  EXPECT_EQ(plot.dataset.series[1].values, std::vector<double>(4, 1000));
  EXPECT_EQ(plot.value_axis.max, 1000);
  // The name and version head the face.
  EXPECT_EQ(TextAt(wxPoint(700, 20)), "Vantrel 25");
  EXPECT_EQ(TextAt(wxPoint(700, 55)), "Version: 25.0");
  EXPECT_EQ(TextAt(wxPoint(51, 304)), "Energy (WH)");
}

}  // namespace
