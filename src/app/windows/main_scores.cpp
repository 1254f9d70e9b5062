/*
 * Reads the newest project's scores from the core tables into a plain struct and turns single
 * values into face text. LoadLatestScores fills the overall pair itself and passes LoadScenario
 * pointers into the same struct for each scenario. PerformanceText depends on the 0.5 added at
 * loading, so it must be given a kept value, not a raw score.
 */
#include "app/windows/main_scores.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"
#include "platform/numbers.h"

namespace app {
namespace {

bool Listed(const std::vector<std::string>& list, const std::string& abbr) {
  for (const std::string& entry : list) {
    if (entry == abbr) return true;
  }
  return false;
}

// One scenario's performance (kept with 0.5 added) and energy.
void LoadScenario(int project, bool energy_test, const std::vector<std::string>& list, const std::string& abbr,
                  float* performance, float* energy) {
  // Leaves both outputs untouched, so an unlisted scenario keeps the struct's initial 0 and reads
  // "--".
  if (!Listed(list, abbr)) return;
  const int scenario = core::Scenario::GetIdByAbbr(abbr);
  *performance = static_cast<float>(core::Scores::GetScenarioPerformance(project, scenario) + 0.5);
  *energy = energy_test ? static_cast<float>(core::Scores::GetScenarioEnergy(project, scenario)) : 0.0f;
}

}  // namespace

MainScores LoadLatestScores() {
  MainScores scores;
  const int project = core::Project::GetMaxId();
  if (project <= 0) return scores;
  const bool energy_test = core::Project::IsEnergyTest(project);
  scores.overall_performance = static_cast<float>(core::Scores::GetOverallPerformance(project) + 0.5);
  scores.overall_energy = energy_test ? static_cast<float>(core::Scores::GetOverallEnergy(project)) : 0.0f;
  const std::vector<std::string> list = core::Project::GetScenarioList(project);
  LoadScenario(project, energy_test, list, "PR", &scores.pr_performance, &scores.pr_energy);
  LoadScenario(project, energy_test, list, "CR", &scores.cr_performance, &scores.cr_energy);
  LoadScenario(project, energy_test, list, "RE", &scores.re_performance, &scores.re_energy);
  return scores;
}

// A score of 87.6 is kept as 88.1 and cut to 88; 0.3 is kept as 0.8, passes the test and is cut to
// 0.
std::string PerformanceText(float kept) {
  // The 0.5 added for rounding must not turn a score of 0 into "0".
  const double score = static_cast<double>(kept) - 0.5;
  if (!(score > 0) || !std::isfinite(score)) return "--";
  // Cut toward zero in floating point: a huge score must not overflow an int.
  return platform::FormatReal(std::trunc(static_cast<double>(kept)), 0);
}

std::string EnergyText(float energy) {
  // The negated comparison also holds for NaN; positive infinity gets past it and is stopped by
  // isfinite.
  if (!(energy > 0) || !std::isfinite(energy)) return "--";
  return platform::FormatReal(energy, 2);
}

int CaptionPointSize(const std::string& language) {
  // The match is exact and case-sensitive: "German" would get 16.
  for (const char* long_words : {"french", "german", "spanish", "portuguese", "russian", "polish"}) {
    if (language == long_words) return 13;
  }
  return 16;
}

}  // namespace app
