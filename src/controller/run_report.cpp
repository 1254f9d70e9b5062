#include "controller/run_report.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include <cstdint>
#include <string>

#include "controller/run_end_mark.h"
#include "core/database/all_or_none.h"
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
#include "platform/try_again.h"
#include "report/report_path.h"
#include "report/save_results.h"

namespace controller {
namespace {

constexpr char kTag[] = "controller::FinishRun";

// A score that could not be computed fails the run, unless it failed
// already: the first failure is the one the user sees. True when the
// score's outcome is stored.
bool CheckScore(int project_id, double score, double stored, int* error, const core::ErrorMessageTable& texts) {
  if (score == core::kScoreNotStored) return false;
  if (score > 0) return stored > 0;  // computed, but the database did not keep it
  if (*error < 0) return false;      // what failed before could not be read
  if (*error != 0) return true;
  *error = core::status::kScoreFailed;
  return core::Project::SetError(project_id, core::status::kScoreFailed, texts.GetText(core::status::kScoreFailed)) ==
         0;
}

// The overall scores, validation and the failure's text. False when the
// database could not keep them: the report would show a project without
// its scores or validity. `*reason` is the database's word for it.
bool CloseProject(int project_id, std::string* reason) {
  // A score's refused write is followed by the score computation's own
  // taking back, which has a word of its own: the refusal's is kept.
  std::string score_refused;
  const bool closed = core::WriteAllOrNone(
      [project_id, &score_refused] {
        int error = core::Project::GetErrorNumber(project_id);
        const core::ErrorMessageTable texts;
        const double performance = core::ComputeOverallPerformance(project_id, &score_refused);
        if (!CheckScore(project_id, performance, core::Scores::GetOverallPerformance(project_id), &error, texts)) {
          return false;
        }
        if (core::Project::IsEnergyTest(project_id)) {
          const double energy = core::ComputeOverallEnergy(project_id, &score_refused);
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
  if (!closed && !score_refused.empty()) *reason = score_refused;
  return closed;
}

// The report's outcome and the end of its due mark, in one write: the
// report's path, or the failure (when nothing failed before). False when
// the database kept none of it: the report stays due.
bool RecordOutcome(int project_id, const std::string& pdf, const std::string& failure) {
  std::string reason;
  const bool recorded = platform::TryUpToThreeTimes([&] {
    return core::WriteAllOrNone(
      [&] {
        if (!pdf.empty()) {
          if (report::StoreReportPath(project_id, pdf) != 0) return false;
        } else if (core::Project::GetErrorNumber(project_id) <= 0) {
          wxLogError("%s: %s", kTag, wxString::FromUTF8(failure));
          if (core::Project::SetError(project_id, core::status::kUnknownControllerError, failure) != 0) return false;
          // Validated before its report was tried: a run that failed counts
          // for nothing. Only a stored validity is taken back (a failed read
          // fails the whole write).
          if (core::Project::IsValid(project_id) && core::Project::SetValid(project_id, false) != 0) return false;
        }
        return report::SetReportDue(project_id, report::ReportDue::kNo) == 0;
      },
      &reason);
  });
  if (!recorded) {
    wxLogError("%s: the run's end could not be recorded in the database (%s); the next start finishes it", kTag,
               wxString::FromUTF8(reason));
  }
  return recorded;
}

constexpr char kStoreTag[] = "controller::StoreRunEnd";

// The end time, "completed" and the report due, with the failure `noted`
// holds, all or none, tried again a few times: a passing disk error must not
// decide how the run ended. `*reason` is the database's word when refused.
bool StoreEndRows(const RunEndMark& noted, std::string* reason) {
  const auto store = [&noted] {
    if (noted.error_number > 0) {
      const int error = core::Project::GetErrorNumber(noted.project_id);
      if (error < 0) return false;
      if (error == 0 && core::Project::SetError(noted.project_id, noted.error_number, noted.error_text) != 0) {
        return false;
      }
    }
    return core::Project::SetEndTime(noted.project_id, wxDateTime::Now()) == 0 &&
           core::RunState::SaveStatus(core::kStatusCompleted) == 0 &&
           report::SetReportDue(noted.project_id, report::ReportDue::kDue) == 0;
  };
  return platform::TryUpToThreeTimes([&] { return core::WriteAllOrNone(store, reason); });
}

}  // namespace

bool StoreRunEnd(int project_id) {
  // A failure the run could not record before (noted beside the database)
  // is stored with the end: the end alone would read as a success. A note
  // that cannot be read may hold one: the run's outcome waits for a start
  // that can read it. The plan's end is stored all the same, the note left
  // as it is, so that that start ends the run as its plan did, not as one
  // cut short (TakeUpNotedFailure).
  RunEndMark noted;
  const MarkFound found = ReadRunEndMark(&noted);
  if (found == MarkFound::kFailed) {
    wxLogError("%s: the note of the run's failure beside the database could not be read (the disk could not be "
               "read); the run is kept for the next start",
               kStoreTag);
    std::string reason;
    if (project_id > 0 && !StoreEndRows(RunEndMark{project_id, 0, std::string()}, &reason)) {
      wxLogError("%s: the run's end could not be stored in the database either (%s)", kStoreTag,
                 wxString::FromUTF8(reason));
    }
    return false;
  }
  if (found != MarkFound::kFound || noted.project_id != project_id) noted = RunEndMark();
  return StoreRunEnd(project_id, noted);
}

bool StoreRunEnd(int project_id, RunEndMark noted) {
  // The writes below change no row of a project that cannot be named and
  // would still count as stored.
  if (project_id <= 0) {
    wxLogError("%s: the run's project could not be read from the database; its end is not stored", kStoreTag);
    return false;
  }
  noted.project_id = project_id;
  std::string reason;
  if (StoreEndRows(noted, &reason)) {
    if (!RemoveRunEndMark()) wxLogError("%s: the note of the run's end could not be removed", kStoreTag);
    return true;
  }
  wxLogError("%s: the run's end could not be stored in the database (%s)", kStoreTag, wxString::FromUTF8(reason));
  // Noted beside the database, the next start tells this end from a crash.
  if (!WriteRunEndMark(noted)) {
    wxLogError("%s: the run's end could not be noted beside the database either", kStoreTag);
  }
  return false;
}

namespace {

// How one try at the end's report went.
enum class Finish {
  kRecorded,        // the report, or the failure, is stored
  kNotRecorded,     // the database kept neither: the report stays due
  kDatabaseFailed,  // a read or write of the database failed on the way:
                    // nothing said, the report stays due
};

// The database failing while the end is made is no failure of the run: it
// may answer the next time (a passing disk error), so the report stays due
// for the next start instead of being given up. Refused writes are tried
// again first, as the end's own store is.
Finish FinishOnce(int project_id) {
  const std::uint64_t failed_reads = core::FailedReadCount();
  std::string reason;
  if (!platform::TryUpToThreeTimes([&] { return CloseProject(project_id, &reason); })) {
    wxLogError("%s: the run's scores and validation could not be stored in the database (%s); the report stays due for "
               "the next start",
               kTag, wxString::FromUTF8(reason));
    return Finish::kDatabaseFailed;
  }
  const std::uint64_t failed_statements = core::FailedStatementCount();
  std::string pdf;
  std::string failure;
  report::SaveResults(project_id, core::Language::GetLanguage(), &pdf, &failure);
  if (pdf.empty() &&
      (core::FailedReadCount() != failed_reads || core::FailedStatementCount() != failed_statements)) {
    wxLogError("%s: the database failed while the run's report was made (%s); the report stays due for the next start",
               kTag, wxString::FromUTF8(core::DatabaseReason()));
    return Finish::kDatabaseFailed;
  }
  return RecordOutcome(project_id, pdf, failure) ? Finish::kRecorded : Finish::kNotRecorded;
}

}  // namespace

bool FinishRun(int project_id) { return FinishOnce(project_id) == Finish::kRecorded; }

DueReport FinishDueReport(int project_id) {
  constexpr char kDueTag[] = "controller::FinishDueReport";
  // A run whose end was stored has its project and its report's mark. A
  // read that fails leaves the outcome unknown for now; neither there
  // (nothing ever stores them again) is an end that was never stored.
  std::string name;
  const core::query::Found project = core::Project::FindName(project_id, &name);
  if (project == core::query::Found::kFailed) {
    wxLogError("%s: the ended run's project %d could not be read from the database (%s)", kDueTag, project_id,
               wxString::FromUTF8(core::DatabaseReason()));
    return DueReport::kKept;
  }
  if (project == core::query::Found::kMissing) {
    wxLogError("%s: the ended run's project %d is not in the database", kDueTag, project_id);
    return DueReport::kNoEnd;
  }
  report::ReportDue due = report::ReportDue::kNo;
  const core::query::Found mark = report::FindReportDue(project_id, &due);
  if (mark == core::query::Found::kFailed) {
    wxLogError("%s: whether the ended run's report is due could not be read from the database (%s)", kDueTag,
               wxString::FromUTF8(core::DatabaseReason()));
    return DueReport::kKept;
  }
  if (mark == core::query::Found::kMissing) {
    wxLogError("%s: the ended run's end was never stored (no report mark)", kDueTag);
    return DueReport::kNoEnd;
  }
  if (due == report::ReportDue::kNo) return DueReport::kFinished;
  // The process died once its report had taken its name, before the path
  // was recorded: that report is the run's, and no other is written.
  std::string placed;
  if (!report::FindPlacedReport(project_id, &placed)) {
    wxLogError("%s: whether the run's report was placed could not be told: the database or the disk refused "
               "(database: %s)", kDueTag, wxString::FromUTF8(core::DatabaseReason()));
    return DueReport::kKept;
  }
  const auto finished = [](bool recorded) { return recorded ? DueReport::kFinished : DueReport::kKept; };
  if (!placed.empty()) {
    wxLogMessage("The run's report was written before the program ended: %s", wxString::FromUTF8(placed));
    report::RemoveAbandonedReportParts(project_id);
    return finished(RecordOutcome(project_id, placed, std::string()));
  }
  switch (due) {
    case report::ReportDue::kNo:
      return DueReport::kFinished;
    case report::ReportDue::kDue: {
      wxLogMessage("The run ended before its report was written: writing it now");
      // Noted first: should this start die the same way, the next one
      // gives the report up instead of dying again.
      if (report::SetReportDue(project_id, report::ReportDue::kRetried) != 0) {
        wxLogError("%s: cannot note the report's second attempt in the database (%s)", kDueTag,
                   wxString::FromUTF8(core::DatabaseReason()));
        return DueReport::kKept;
      }
      const Finish finish = FinishOnce(project_id);
      // This start did not die: the next one tries in full again.
      if (finish == Finish::kDatabaseFailed && report::SetReportDue(project_id, report::ReportDue::kDue) != 0) {
        wxLogError("%s: the report's first attempt could not be noted again (%s)", kDueTag,
                   wxString::FromUTF8(core::DatabaseReason()));
      }
      return finished(finish == Finish::kRecorded);
    }
    case report::ReportDue::kRetried:
      report::RemoveAbandonedReportParts(project_id);
      return finished(RecordOutcome(project_id, std::string(),
                                    "The report could not be written: the program ended while writing it, at the "
                                    "run's end and again at the next start"));
  }
  return DueReport::kKept;
}

}  // namespace controller
