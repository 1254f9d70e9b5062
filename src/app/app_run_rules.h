#pragma once
// The small rules of naming a run and showing the controller's state, apart
// from the application object so that each reads as a table.

#include <string>
#include <vector>

namespace app {

// The project's name: `given` without any blank; when nothing is left, the
// first of "Project001" ... "Project999" that `existing` does not hold
// (compared case-sensitively), "Project999" when all are taken. `generated`
// tells which case it was.
std::string ChooseProjectName(const std::string& given, const std::vector<std::string>& existing, bool* generated);

// The tray tooltip of a controller state, and whether the heads-up display
// stays (repainted) or slides out.
struct StateDisplay {
  const char* tooltip;
  bool keep_hud;
};
StateDisplay DisplayForState(int state_id);

}  // namespace app
