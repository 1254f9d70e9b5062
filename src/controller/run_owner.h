#pragma once
// The one owner of a run's data, for the program, the run tool, tests and
// benchmarks alike: it prepares a project as a new run, picks up the run
// the database holds when the program (or the run tool) starts again, and
// clears the run at its end. Its callers keep their own windows, boxes and
// logs around it.
//
// RunOwner beside it is the smallest driver of a run, for the tools and the
// tests: it wires the controller to a Harness over a channel pair and runs
// the toolkit's event loop until the controller says the run has ended.
//
// GUI thread only, like the controller.

#include <wx/event.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/controller.h"
#include "controller/run_end_mark.h"
#include "core/run_state/run_state.h"
#include "harness/harness.h"

namespace controller {

// Makes a new run, whole or not at all, in one transaction: the project
// row (its iteration count from the settings of `settings_project_id`, 0
// for the global rows), its copies of the global settings and of the
// configuration templates, its scenario list, name, iterations and energy
// test; the run state pointing at it with the status "unknown" and its
// start values (current_iteration 0 with a conditioning pass, else 1;
// script_count 0, project_progress 0, first_run 1) and the project's
// setting "total_scripts". When no script can be counted the total is 1,
// with a warning logged under `log_tag`. The other run-state fields stay
// as the last end of a run left them (cleared). The project's id; -1 when
// the database refused any of it (nothing of the run is then kept, and
// `*reason`, when given, is the database's word for why).
int PrepareNewRun(const std::string& name, const std::vector<std::string>& scenarios, int settings_project_id = 0,
                  const char* log_tag = "controller::PrepareNewRun", std::string* reason = nullptr);

// What a start of the program finds in the run status.
enum class RunStart {
  kNewRun,    // "newrun": nothing in progress
  kFinished,  // "completed": the run has ended; its end is still to handle
  kResume,    // any other: the run goes on
};

struct PickedUpRun {
  RunStart start = RunStart::kNewRun;
  int project_id = -1;  // the run state's project (-1 for a new run)
  // For kFinished: whether the run's outcome is in the database. False when
  // the report due could not be finished or recorded (it stays due).
  bool end_stored = true;
};

// Reads the run status at start-up and, for a run that goes on, readies the
// database for it: error 2018 with its text recorded on the project when the
// restart was not a planned reboot (status "unknown"), then the status
// "unknown" again, so that a restart that comes before the next planned
// reboot counts as unexpected too. A run found "canceled" (the user's stop
// cut short) records 2012 with its text and keeps its status: it goes on
// only to end through its fatal plan. For a run that has ended, the report
// it reached but did not finish is written first (FinishDueReport). A start
// that finds no run removes an autostart value this installation left
// behind; another installation's stays (autostart.h). A run state whose
// project cannot be read (no such project, or a failed read) is kFinished
// with end_stored false and nothing written: no run that could go on, and
// its end keeps the run (EndRunAndReadOutcome, run_end.h). A run whose
// end was refused by the database and noted beside it (run_end_mark.h) is
// one whose plan finished: its end is stored now (StoreRunEnd) and it is
// kFinished as a "completed" one is. A note of a run whose plan did not
// finish tells of a failure the database refused (the disk, error 2000;
// 2012 for a user's stop): it is stored with the end in the same way,
// never taken for an unplanned reboot (2018). A run found "completed"
// whose note is still there (its end was stored while the note could not
// be read) has the failure the note holds recorded before its report is
// finished, and the note goes; a note that still cannot be read keeps the
// run (kFinished with end_stored false). The note is read once per start.
// The writes of a pick-up are one transaction, tried again a few times;
// refused, the run is kFinished with end_stored false and nothing written,
// kept for the next start.
PickedUpRun PickUpRun();

// What the note beside the database (run_end_mark.h) makes of the run the
// database holds unended. A note that verifies tells a run whose end the
// database refused from one cut short; it is trusted only where what it
// says is no success the database cannot confirm: it records a failure,
// the project holds one (`project_error`, its stored error number), or the
// run's place is at its plan's end. `*mark` is the note read.
enum class NoteVerdict {
  kNone,          // no note of this run
  kTrusted,       // its end is stored from the note
  kUnread,        // the note, or the run's place, cannot be read: nothing is known
  kRefused,       // a note that does not verify
  kPlanNotEnded,  // a note of a success whose plan did not reach its end:
                  // no success, but a failure the database refused (the run
                  // ends with error 2000, or 2012 for a user's stop)
};
NoteVerdict JudgeRunEndMark(const core::RunState& run, int project_error, RunEndMark* mark);
// The same for a note read already (ReadRunEndMark's answer and note).
NoteVerdict JudgeReadRunEndMark(MarkFound found, const core::RunState& run, int project_error,
                                const RunEndMark* mark);

// The end of a run (and of a refused start): the machine is put back
// (PutMachineBack), then the restart value goes (with no run, only one of
// this installation: autostart.h) and the run state, the global settings
// and the configuration items' status return to their defaults. The project's own rows stay. When the machine cannot be put
// back, everything stays as it is (the failure counted in the run state),
// so that the next start (the restart value's) ends the run again. When it
// fails there too, what is left is given up: error 1033 naming it on the
// project (an earlier error keeps its number, its text gains the naming),
// in the log and on standard error, the saved configuration forgotten, and
// the run cleared as above. So it is at once when the failure cannot be
// counted. An autostart value the registry keeps is named among what is
// given up. An unreadable run state keeps the run, the end counted as a
// failed one. True when the run is cleared; false when it is kept for the
// next start (also when the give-up or the clearing could not be stored).
bool ResetRunState();

// The end of a run whose end the database did not keep: the machine is
// put back, as at any end, but the run state stays as the database holds
// it, and so does the restart value, so that the next start (the next
// boot's) ends the run and stores its outcome. False when the machine could
// not be put back (the next boot tries again).
bool PutBackKeepingTheRun();

class RunOwner : public wxEvtHandler {
 public:
  // `environment` may be null for the toolkit's own.
  explicit RunOwner(std::unique_ptr<ControllerEnvironment> environment = nullptr);
  ~RunOwner() override;

  // Wires a fresh channel pair and Harness, initialises the controller and
  // starts it. False when the controller cannot start.
  bool Start();
  // Runs the event loop until the run ends; its result (kRunCompleted or
  // kRunCancelled), or 0 when `timeout_ms` of real time (0: none) passed.
  int RunToEnd(int timeout_ms = 0);

  Controller& controller() { return *controller_; }
  const std::vector<int>& states() const { return states_; }

 private:
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<harness::Harness> harness_;
  std::vector<int> states_;
  int result_ = 0;
};

}  // namespace controller
