#pragma once
// The main window's comparison chart: this system's performance scores
// beside the calibration system's, drawn off-screen with the chart kit into
// a PNG file of the window's own.
//
// The picture lives in a file created exclusively, with mode 0600 and a
// ".png" suffix, in the user's temporary folder; the object removes it when
// it goes, so a window rebuilt after every run leaves nothing behind. The
// file is held while it lives (platform/held_entry.h): the next
// picture drawn removes those a killed or rebooted process left.

#include <memory>
#include <string>
#include <vector>

#include "app/windows/main_scores.h"
#include "kits/chart/chart_model.h"
#include "platform/held_entry.h"

namespace app {

// The chart's size on the face, and the calibration system's score. The
// chart stands at (542, 145) and ends where the "Responsiveness" heading
// begins (y 375), so the heading and the category labels both show.
constexpr int kMainChartWidth = 450;
constexpr int kMainChartHeight = 230;
constexpr double kMainChartCalibration = 1000;

// The top of the value axis: the largest of the calibration value and the
// values, but never above five times the calibration value.
double MainChartAxisMaximum(const std::vector<double>& values, double calibration);

// The bar plot of the four categories ("Overall" translated, "PR", "CR",
// "RE") with the series "This System" and "Calibration" (translated).
kits::chart::BarPlot MainComparisonPlot(const MainScores& scores);

class MainChartPicture {
 public:
  MainChartPicture() = default;
  ~MainChartPicture();
  MainChartPicture(const MainChartPicture&) = delete;
  MainChartPicture& operator=(const MainChartPicture&) = delete;

  // Draws the chart of `scores` into a new private file (a file made
  // earlier by this object is removed first). False, with no file left,
  // when the file cannot be made or the drawing fails; `error` says why.
  bool Draw(const MainScores& scores, std::string* error);

  // The picture's file; empty when there is none.
  const std::string& path() const { return path_; }

 private:
  void Remove();

  std::string path_;
  std::unique_ptr<platform::HeldEntry> held_;
};

}  // namespace app
