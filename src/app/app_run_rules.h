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

// The longest project name the settings window takes, in characters: half of
// what the BENCHMARK_DIR text leaves of 220 characters; 0 (no limit of its
// own) when it leaves nothing.
int MaxProjectNameLength(const std::string& benchmark_dir);

// The one rule for a project name, from the command line or the settings
// window, checked before anything of a run is written. The name is checked
// as it will be stored (blanks removed; nothing left means a generated
// name, which is fine). It is refused when it holds a control character,
// when it is longer than MaxProjectNameLength, or when what is left for the
// run's file names (the name without the characters a file name may not
// hold) is nothing, "." or "..", or too long for a file name once the
// report's numbering and extension are added. `reason` says why, for the user.
bool CheckProjectName(const std::string& given, const std::string& benchmark_dir, std::string* reason);

// The tray tooltip of a controller state, and whether the heads-up display
// stays (repainted) or slides out.
struct StateDisplay {
  const char* tooltip;
  bool keep_hud;
};
StateDisplay DisplayForState(int state_id);

}  // namespace app
