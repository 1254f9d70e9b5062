#pragma once
// Where a project's PDF report lies: in the folder "Results" on the user's
// desktop, named after the project without the characters a file name may
// not hold. Saving, viewing and uploading the report all ask here.

#include <string>

#include "core/tables/query.h"

namespace report {

// "<desktop>/Results"; empty when the desktop folder is unknown.
std::string ResultsFolder();

// The project's name without the characters a file name may not hold: the
// report's name before any "_NN" and ".pdf".
std::string ReportBaseName(const std::string& project_name);

// "<base name>.pdf", or for copy 1, 2, ... "<base name>_01.pdf",
// "<base name>_02.pdf" ..., the names a report takes when earlier ones are
// taken.
std::string ReportFileName(const std::string& project_name, int copy = 0);

// The first path under which the project's report is saved; empty when the
// desktop folder is unknown.
std::string ReportPath(const std::string& project_name);

// The path of the report SaveResults wrote for the project, kept with the
// project (its setting "report_path"): another name than ReportPath's when
// that one was taken. Empty when none was kept. Store returns 0 on success.
std::string StoredReportPath(int project_id);
int StoreReportPath(int project_id, const std::string& path);

// The report about to take its name, kept with the project (its setting
// "report_placing": the digest of its bytes and the path) before any byte
// of it is written, so that a start after the process died once the name
// was taken, before StoreReportPath, finds the report and keeps it instead
// of writing another. Store returns 0 on success.
int StoreReportPlacing(int project_id, const std::string& path, const std::string& bytes);
// The path StoreReportPlacing kept when a regular file there holds exactly
// the bytes it saw; empty otherwise: nothing kept, nothing there, or a file
// that is not that report (a user's, one cut short, a link).
std::string PlacedReport(int project_id);
// The same, for a caller that acts on the answer: false when the note could
// not be read, or the disk would not show the file it names (`path` is then
// untouched), so that a failed read is never taken for "no report placed".
bool FindPlacedReport(int project_id, std::string* path);

// How far the end of a run has come with its report, kept with the project
// (its setting "report_due"): due from the moment the run's end is stored
// until the report is written or its failure recorded, so that a start
// after the process died in between finishes it; retried once a start has
// begun to write it again, so that a report whose writing kills the
// program every time is tried once more and then given up. Set returns 0
// on success.
enum class ReportDue { kNo, kDue, kRetried };
ReportDue GetReportDue(int project_id);
// The mark as stored, for whoever acts on it: kFailed when it could not be
// read (a later read may), kMissing when there is none (the run's end
// stored no mark) or it holds no known value; neither is "no report due".
// `due` is set only for kValue.
core::query::Found FindReportDue(int project_id, ReportDue* due);
int SetReportDue(int project_id, ReportDue due);

}  // namespace report
