#include "controller/run_report.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/scores/score_computation.h"
#include "core/tables/project.h"
#include "core/tables/query.h"
#include "core/tables/scores.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "core/translation/language.h"
#include "core/validation/validate_project.h"
#include "report/report_path.h"
#include "report/save_results.h"

namespace controller {
namespace {

constexpr char kTag[] = "controller::FinishRun";

// Runs `writes` so that the database keeps all of them or none: a write
// that fails, or a commit the disk refuses (a full journal), takes back
// the others. `writes` stops at its first failure: once a full journal has
// rolled the transaction back, a later write would be kept on its own. A
// read that fails on the way fails them too: what is written is decided
// from what was read. Nests inside a transaction a caller holds. On failure
// `*reason` is the database's own word for it, taken before the taking
// back clears it; `when_silent` when the database gave none (a write that
// went through, yet reads back wrong).
bool WriteAllOrNone(const std::function<bool()>& writes, std::string* reason,
                    const char* when_silent = "the database gave no reason") {
  const std::uint64_t failed_reads = core::FailedReadCount();
  if (core::ExecuteSql("SAVEPOINT run_end") == 0) {
    if (writes() && core::FailedReadCount() == failed_reads && core::ExecuteSql("RELEASE run_end") == 0) return true;
  }
  const std::string said = core::LastDatabaseError();
  *reason = said.empty() || said == "not an error" ? std::string(when_silent) : said;
  // A full disk may have rolled the whole transaction back already, and the
  // savepoint with it: there is nothing left to take back then.
  if (core::ExecuteSql("ROLLBACK TO run_end") == 0) core::ExecuteSql("RELEASE run_end");
  return false;
}

std::string DatabaseReason() {
  const std::string reason = core::LastDatabaseError();
  return reason.empty() || reason == "not an error" ? std::string("the database gave no reason") : reason;
}

// A score that could not be computed fails the run, unless it failed
// already: the first failure is the one the user sees. True when the
// score's outcome is stored.
bool CheckScore(int project_id, double score, double stored, int* error, const core::ErrorMessageTable& texts) {
  if (score > 0) return stored > 0;  // computed, but the database did not keep it
  if (*error < 0) return false;      // what failed before could not be read
  if (*error != 0) return true;
  *error = core::status::kScoreFailed;
  return core::Project::SetError(project_id, core::status::kScoreFailed, texts.GetText(core::status::kScoreFailed)) ==
         0;
}

// The overall scores, validation and the failure's text. False when the
// database could not keep them: the report would show a project without
// its scores or validity.
bool CloseProject(int project_id, std::string* reason) {
  return WriteAllOrNone(
      [project_id] {
        int error = core::Project::GetErrorNumber(project_id);
        const core::ErrorMessageTable texts;
        const double performance = core::ComputeOverallPerformance(project_id);
        if (!CheckScore(project_id, performance, core::Scores::GetOverallPerformance(project_id), &error, texts)) {
          return false;
        }
        if (core::Project::IsEnergyTest(project_id)) {
          const double energy = core::ComputeOverallEnergy(project_id);
          if (!CheckScore(project_id, energy, core::Scores::GetOverallEnergy(project_id), &error, texts)) return false;
        }
        bool validity_stored = false;
        core::ValidateProject(project_id, &validity_stored);
        if (!validity_stored) return false;
        // A failure recorded without its text gets the code's text.
        const int recorded = core::Project::GetErrorNumber(project_id);
        if (recorded > 0 && core::Project::GetErrorMessage(project_id).empty()) {
          return core::Project::SetError(project_id, recorded, texts.GetText(recorded)) == 0;
        }
        return recorded >= 0;
      },
      reason, "a stored score is missing");
}

// The report's outcome and the end of its due mark, in one write: the
// report's path, or the failure (when nothing failed before). False when
// the database kept none of it: the report stays due.
bool RecordOutcome(int project_id, const std::string& pdf, const std::string& failure) {
  std::string reason;
  const bool recorded = WriteAllOrNone(
      [&] {
        if (!pdf.empty()) {
          if (report::StoreReportPath(project_id, pdf) != 0) return false;
        } else if (core::Project::GetErrorNumber(project_id) <= 0) {
          wxLogError("%s: %s", kTag, wxString::FromUTF8(failure));
          if (core::Project::SetError(project_id, core::status::kUnknownControllerError, failure) != 0) return false;
        }
        return report::SetReportDue(project_id, report::ReportDue::kNo) == 0;
      },
      &reason);
  if (!recorded) {
    wxLogError("%s: the run's end could not be recorded in the database (%s); the next start finishes it", kTag,
               wxString::FromUTF8(reason));
  }
  return recorded;
}

}  // namespace

bool StoreRunEnd(int project_id) {
  std::string reason;
  const bool stored = WriteAllOrNone(
      [project_id] {
        return core::Project::SetEndTime(project_id, wxDateTime::Now()) == 0 &&
               core::RunState::SaveStatus(core::kStatusCompleted) == 0 &&
               report::SetReportDue(project_id, report::ReportDue::kDue) == 0;
      },
      &reason);
  if (!stored) {
    wxLogError("%s: the run's end could not be stored in the database (%s)", "controller::StoreRunEnd",
               wxString::FromUTF8(reason));
  }
  return stored;
}

bool FinishRun(int project_id) {
  std::string pdf;
  std::string failure;
  std::string reason;
  if (CloseProject(project_id, &reason)) {
    report::SaveResults(project_id, core::Language::GetLanguage(), &pdf, &failure);
  } else {
    failure =
        "The run's scores and validation could not be stored in the database (" + reason + "): no report was written";
  }
  return RecordOutcome(project_id, pdf, failure);
}

bool FinishDueReport(int project_id) {
  constexpr char kDueTag[] = "controller::FinishDueReport";
  // A run whose end was stored has its project and its report's mark: a
  // read that fails, or finds neither, leaves the run's outcome unknown,
  // which is no end to report as finished.
  std::string name;
  const core::query::Found project = core::Project::FindName(project_id, &name);
  if (project != core::query::Found::kValue) {
    wxLogError("%s: the ended run's project %d %s", kDueTag, project_id,
               project == core::query::Found::kMissing ? wxString("is not in the database")
                                                       : wxString::Format("could not be read from the database (%s)",
                                                                          wxString::FromUTF8(DatabaseReason())));
    return false;
  }
  report::ReportDue due = report::ReportDue::kNo;
  if (!report::FindReportDue(project_id, &due)) {
    wxLogError("%s: whether the ended run's report is due could not be read from the database (%s)", kDueTag,
               wxString::FromUTF8(DatabaseReason()));
    return false;
  }
  if (due == report::ReportDue::kNo) return true;
  // The process died once its report had taken its name, before the path
  // was recorded: that report is the run's, and no other is written.
  std::string placed;
  if (!report::FindPlacedReport(project_id, &placed)) {
    wxLogError("%s: whether the run's report was placed could not be read from the database (%s)", kDueTag,
               wxString::FromUTF8(DatabaseReason()));
    return false;
  }
  if (!placed.empty()) {
    wxLogMessage("The run's report was written before the program ended: %s", wxString::FromUTF8(placed));
    report::RemoveAbandonedReportParts(project_id);
    return RecordOutcome(project_id, placed, std::string());
  }
  switch (due) {
    case report::ReportDue::kNo:
      return true;
    case report::ReportDue::kDue:
      wxLogMessage("The run ended before its report was written: writing it now");
      // Noted first: should this start die the same way, the next one
      // gives the report up instead of dying again.
      if (report::SetReportDue(project_id, report::ReportDue::kRetried) != 0) {
        wxLogError("%s: cannot note the report's second attempt in the database (%s)", kDueTag,
                   wxString::FromUTF8(DatabaseReason()));
        return false;
      }
      return FinishRun(project_id);
    case report::ReportDue::kRetried:
      report::RemoveAbandonedReportParts(project_id);
      return RecordOutcome(project_id, std::string(),
                           "The report could not be written: the program ended while writing it, at the run's end "
                           "and again at the next start");
  }
  return false;
}

}  // namespace controller
