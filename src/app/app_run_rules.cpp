#include "app/app_run_rules.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "controller/controller_ids.h"

namespace app {

std::string ChooseProjectName(const std::string& given, const std::vector<std::string>& existing, bool* generated) {
  std::string name;
  for (char c : given) {
    if (c != ' ') name += c;
  }
  *generated = name.empty();
  if (!name.empty()) return name;
  char candidate[16];
  for (int number = 1; number <= 999; ++number) {
    std::snprintf(candidate, sizeof(candidate), "Project%03d", number);
    if (std::find(existing.begin(), existing.end(), candidate) == existing.end()) return candidate;
  }
  return candidate;
}

int TotalScriptRuns(bool conditioning_run, int iterations, const std::vector<int>& scripts_per_scenario) {
  long long scripts = 0;
  for (int count : scripts_per_scenario) scripts += std::max(count, 0);
  const long long total = (static_cast<long long>(conditioning_run ? 1 : 0) + iterations) * scripts;
  return total > 0 && total <= INT_MAX ? static_cast<int>(total) : 0;
}

StateDisplay DisplayForState(int state_id) {
  switch (state_id) {
    case controller::kReadyStateId:
      return {"Ready", true};
    case controller::kConnectedStateId:
      return {"Connected", true};
    case controller::kReconnectStateId:
      return {"Reconnecting", true};
    case controller::kRunningStateId:
      return {"Running", true};
    case controller::kErrorStateId:
      return {"Error", true};
    case controller::kDoneStateId:
      return {"Done", true};
    default:
      return {"Invalid", false};
  }
}

std::string ScenarioWithRetries(const std::string& scenario, int retry_count) {
  if (retry_count <= 0) return scenario;
  return scenario + " (" + std::to_string(retry_count) + " " + (retry_count == 1 ? "retry" : "retries") + ")";
}

}  // namespace app
