#pragma once
// The report at the end of a run, and the report a run reached but did not
// finish when its process died (a kill, a crash, a power loss): the next
// start of the program writes it then.
//
// GUI thread only, like the controller.

namespace controller {

// Writes the project's report in the user-interface language and keeps its
// path with the project. A run without its report has not ended well: when
// no failure was recorded before, error 2000 is recorded with the reason.
// The report is marked due while it is written (report::MarkReportDue).
void WriteRunReport(int project_id);

// At a start that finds a run ended: writes the report (WriteRunReport)
// when the run reached it without finishing it; nothing otherwise.
void FinishDueReport(int project_id);

}  // namespace controller
