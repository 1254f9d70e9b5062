#pragma once
// The scores the main window shows: those of the latest project, read once
// when the window is built, and how each is written on the face.

#include <string>

namespace app {

// Performance scores are kept with 0.5 added, so that cutting the fraction
// off rounds to the nearest integer (halves upward) and the chart's bars
// stand at the same values; energies are kept as stored. A value that is
// absent stays 0.
struct MainScores {
  float overall_performance = 0;
  float overall_energy = 0;
  float pr_performance = 0;
  float pr_energy = 0;
  float cr_performance = 0;
  float cr_energy = 0;
  float re_performance = 0;
  float re_energy = 0;
};

// The latest project's scores (the highest project id); all 0 when there
// is no project. Energies only for an energy test; a scenario
// ("PR", "CR", "RE") missing from the project's list keeps 0.
MainScores LoadLatestScores();

// A kept performance value as the face shows it: the integer part, or
// "--" when the score itself is not positive (or not a number).
std::string PerformanceText(float kept);
// An energy as the face shows it: two decimals, or "--" when it is not
// positive (or not a number).
std::string EnergyText(float energy);

// The point size of the button captions: 13 for the languages whose words
// run long, 16 otherwise.
int CaptionPointSize(const std::string& language);

}  // namespace app
