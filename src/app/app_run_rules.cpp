#include "app/app_run_rules.h"

#include <algorithm>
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

}  // namespace app
