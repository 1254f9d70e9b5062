#pragma once
// The end of a run as its owner handles it, for the program and the run
// tool alike: a run whose end the database stored is cleared
// (ResetRunState); one whose end it did not store keeps its run state and
// its restart value for the next start, the machine put back all the same
// (PutBackKeepingTheRun).
// Then the outcome is read as the database holds it after everything the
// end wrote, with the end's own failures added: never a success the
// database does not hold.
//
// GUI thread only, like the rest of the controller.

#include <string>

namespace controller {

struct RunEndOutcome {
  // The run state is cleared; false when it is kept for the next start.
  bool cleared = false;
  // Everything the run changed on the machine is put back; for a run that
  // is cleared the restart value is gone too (ResetRunState saw to both),
  // for one kept it stays.
  bool put_back = false;
  // 0 only for a run that ended without an error and is cleared.
  int error_number = 0;
  std::string text;
};

// Ends the run of `project_id` as above. The outcome is the project's error
// and text; a project that cannot be read is error 2000 saying so. Where
// the project has no error, a run kept (its end not stored, or not
// cleared) or a database that no longer takes writes is error 2000 with
// what the next start does. A machine that could not be put back is said
// in every case (error 1033 when nothing failed before). A run kept keeps
// the machine's restart value, so that the next boot is the start that
// ends it: a missing value is written with `restart_command` (the command
// that starts the calling program; empty: none is written), and a value
// that cannot be kept is said (error 2000 when nothing failed before). Each
// failure of the end itself is logged.
RunEndOutcome EndRunAndReadOutcome(int project_id, bool end_stored, const std::string& restart_command = {});

}  // namespace controller
