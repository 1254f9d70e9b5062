#pragma once
// Stored scores, table "scores". Each row is one kind of score, told by the
// five 0/1 flags (performance, energy, battery, scenario_score,
// overall_score); rows are written with INSERT OR REPLACE, so computing a
// score again replaces the old row. The computation lives in
// core/scores/score_computation.h.
//
// Getters give the score of the last matching row, -1.0 when there is none
// and -2.0 when the statement fails; callers treat anything not above 0 as
// missing. Writers give 0 or -1.

#include <string>
#include <vector>

namespace core {

class Scores {
 public:
  static constexpr const char* kTable = "scores";

  static double GetOverallPerformance(int project_id);
  static double GetOverallEnergy(int project_id);
  static double GetOverallBattery(int project_id);
  // Whole-run score of one scenario.
  static double GetScenarioPerformance(int project_id, int scenario_id);
  static double GetScenarioEnergy(int project_id, int scenario_id);
  // One iteration's score of a subscenario; subscenario 0 gives the
  // scenario's score of that iteration.
  static double GetSubscenarioPerformance(int project_id, int scenario_id, int subscenario_id, int iteration);
  static double GetIterationEnergy(int project_id, int scenario_id, int iteration);
  // The power samples stored with a scenario iteration's energy measurement
  // (the last row's); "" when none or on an SQL error.
  static std::string GetPowerList(int project_id, int scenario_id, int iteration);

  // Every stored per-iteration score of a subscenario. False on an SQL error.
  static bool GetSubscenarioIterationScores(int project_id, int scenario_id, int subscenario_id,
                                            std::vector<double>* scores);

  // Writers of the kinds of rows the computation produces.
  static int SetSubscenarioPerformance(int project_id, int scenario_id, int subscenario_id, int iteration,
                                       double score);
  static int SetSubscenarioMean(int project_id, int scenario_id, int subscenario_id, double score);
  static int SetScenarioPerformance(int project_id, int scenario_id, double score);
  static int SetOverallPerformance(int project_id, double score);
  static int SetIterationEnergy(int project_id, int scenario_id, int iteration, double score);
  static int SetScenarioEnergy(int project_id, int scenario_id, double score);
  static int SetOverallEnergy(int project_id, double score);
};

}  // namespace core
