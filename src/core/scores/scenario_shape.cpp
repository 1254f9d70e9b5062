/*
 * Gathers a scenario's subscenario list, operation counts and calibrations into one value, through
 * separate table reads.
 */
#include "core/scores/scenario_shape.h"

#include "core/tables/scenario.h"

namespace core {

ScenarioShape ScenarioShape::Read(int scenario_id) {
  ScenarioShape shape;
  shape.subscenarios = Scenario::GetSubscenarioIds(scenario_id);
  shape.opids_at_scenario = Scenario::CountOpids(scenario_id, 0);
  shape.opids_at_subscenarios = Scenario::CountSubscenarioOpids(scenario_id, shape.subscenarios);
  shape.subscenario_rows = Scenario::GetSubscenarioCount(scenario_id);
  // Adds 0, the scenario as a whole, to a copy: subscenarios 4 and 5 give parts 4, 5, 0, while the
  // list itself stays free of 0.
  std::vector<int> parts = shape.subscenarios;
  parts.push_back(0);
  for (int part : parts) {
    shape.calibration[part] = Scenario::GetCalibration(scenario_id, part);
    shape.opcount[part] = Scenario::GetOpcount(scenario_id, part);
  }
  return shape;
}

}  // namespace core
