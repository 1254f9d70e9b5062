#pragma once
// The end of a run's project: its end stored, its scores, validation and
// failure text, and its report. What the end writes is whole or the run
// has failed: a report without its scores or charts is never kept as a
// success. The end survives the loss of its process (a kill, a crash, a
// power loss): the next start of the program finishes it, once.
//
// GUI thread only, like the controller.

#include "controller/run_end_mark.h"

namespace controller {

// Stores the end time, the run status "completed" and the report as due
// (report::ReportDue::kDue) at once: all of them or none, tried again a few
// times when the database refuses (a passing disk error). A failure of the
// run noted beside the database (run_end_mark.h) is recorded with them,
// and the note goes once they are stored. False, logged, when the database
// took none of them: the end is then noted beside the database, so that
// the next start stores it instead of taking the run for one cut short.
// Also false when the note cannot be read: the end is stored without the
// failure it may hold and the note stays, so that the run is kept for the
// next start, which reads it (PickUpRun) and ends the run as its plan did.
bool StoreRunEnd(int project_id);

// The same with the note already read: a start reads it once.
bool StoreRunEnd(int project_id, RunEndMark noted);

// Closes the ended run's project: the overall scores (a score that cannot
// be computed is error 2020 when nothing failed before), validation and the
// failure's text, stored at once; then the report in the user-interface
// language, its path kept with the project. A run without its whole report
// has not ended well: when no failure was recorded before, error 2000 is
// recorded with the reason (the database's own, when it refused a write).
// Either outcome clears the report's due mark in the same write; when even
// that cannot be stored the report stays due and the answer is false: the
// run's outcome is not in the database. A read of the database that fails
// on the way is no outcome: nothing is recorded, the report stays due (for
// the next start) and the answer is false.
bool FinishRun(int project_id);

// What a start that finds a run ended made of it.
enum class DueReport {
  kFinished,  // its outcome is in the database (nothing was due, or it is now)
  kKept,      // not now: a read failed or the outcome could not be stored
  kNoEnd,     // its end was never stored, and never will be: no project, or
              // no report mark (a stop, or a battery run ended at its
              // threshold, stores none); nothing was written
};

// At a start that finds a run ended: finishes it (FinishRun) when its end
// was stored but not finished, once. When that start died too, the run
// gives its report up: error 2000 with the reason, when nothing failed
// before. A report an earlier start had placed whole under its name
// (report::PlacedReport) is the run's instead: its path is recorded and
// nothing is written again. kFinished when no report is due. kKept when a
// read fails (the project, its report's mark, the note of a placed report,
// a read of the report's data) or the outcome could not be stored: the
// report stays due for the next start. kNoEnd as above.
DueReport FinishDueReport(int project_id);

}  // namespace controller
