#pragma once
// What the scenario tables say about one scenario's score: its subscenarios,
// where its operations are mapped, and each part's calibration and
// operation count. Read once per score computation rather than once per
// iteration; the computation never changes these tables.

#include <map>
#include <vector>

namespace core {

struct ScenarioShape {
  std::vector<int> subscenarios;     // ids above 0, in the table's order
  int opids_at_scenario = 0;         // operations mapped to subscenario 0
  int opids_at_subscenarios = 0;     // ... to the subscenarios listed
  int subscenario_rows = 0;          // the degree of the scenario's root
  std::map<int, int> calibration;    // by subscenario id, 0 included
  std::map<int, int> opcount;        // by subscenario id, 0 included

  // The scenario accessors' answers (their failure values included).
  static ScenarioShape Read(int scenario_id);
};

}  // namespace core
