#pragma once
// Turns a project's stored measurements into scores against the scenarios'
// calibration values and stores every score it computes (core::Scores).
//
//   subscenario, one iteration : calibration x 1000 / runtime, the runtime
//                                being the sum of its operations' times, each
//                                at that operation's highest retry
//   scenario, one iteration    : geometric mean of its subscenario scores
//   scenario, whole run        : arithmetic mean over the iterations
//   subscenario, whole run     : arithmetic mean of its stored iteration rows
//   overall                    : geometric mean of the whole-run subscenario
//                                scores of the selected scenarios that count
//                                towards the overall score
// Energy: per iteration the measured energy of the scenario's highest retry,
// per scenario the mean over the iterations, overall the sum of the counted
// scenarios' means.
//
// Every result is a finite score above 0, or a negative failure code; no
// computation ever reports NaN or infinity as a score. Each computation
// stores its rows all or none: the first write the database refuses stops
// it with kScoreNotStored, and none of its rows is kept.

#include <string>

namespace core {

// A score's write was refused by the database (whatever else failed).
constexpr double kScoreNotStored = -10.0;

// -1 iteration below 1; -7 no operations or a runtime that could not be
// summed or is not positive.
long long ComputeRuntime(int project_id, int scenario_id, int subscenario_id, int iteration);

// One iteration's scenario score. Failures:
//   -1 iteration below 1
//   -2 / -3 one subscenario: its calibration / its runtime is not positive
//   -4 operations mapped both to the scenario and to its subscenarios
//   -5 / -6 subscenario mapping: a calibration / a runtime is not positive
//   -7 / -8 scenario mapping: the calibration / the runtime is not positive
//   -9 no operations mapped, a failed count, no positive operation count, or
//      no subscenario rows to take the scenario's root over
double ComputeScenarioPerformance(int project_id, int scenario_id, int iteration);

// Energy of one iteration. -1 iteration below 1, -2 retry count unreadable,
// -3 no positive energy.
double ComputeIterationEnergy(int project_id, int scenario_id, int iteration);

// Means over the project's iterations. -1 no iterations, -2 an iteration
// failed, -3 the mean is not positive.
double ComputeScenarioMeanPerformance(int project_id, int scenario_id);
double ComputeScenarioMeanEnergy(int project_id, int scenario_id);

// The overall scores. -1 a selected scenario (or a counted subscenario) has
// no valid score, -2 a scenario that counts towards the overall score was not
// selected, -3 no selected scenario counts; kScoreNotStored with the
// database's reason in `*not_stored` (when given).
double ComputeOverallPerformance(int project_id, std::string* not_stored = nullptr);
double ComputeOverallEnergy(int project_id, std::string* not_stored = nullptr);

}  // namespace core
