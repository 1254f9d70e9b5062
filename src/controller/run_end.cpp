// The end of a run: cleared or kept, and its outcome (run_end.h).

#include "controller/run_end.h"

#include <wx/log.h>

#include "controller/autostart.h"
#include "controller/run_end_mark.h"
#include "controller/run_owner.h"
#include "controller/state_support.h"
#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/texts/message_codes.h"
#include "platform/text.h"

namespace controller {
namespace {

constexpr const char* kTag = "controller::EndRunAndReadOutcome";

// The end's own failure: it takes the outcome's number only where nothing
// failed before, and is added to the text where something did.
void AddFailure(RunEndOutcome* outcome, int code, const std::string& text, bool also_after_an_error) {
  wxLogError("%s: %s", kTag, platform::FromUtf8(text));
  if (outcome->error_number <= 0) {
    outcome->error_number = code;
    outcome->text = text;
  } else if (also_after_an_error) {
    outcome->text = outcome->text.empty() ? text : outcome->text + "; " + text;
  }
}

// What the next start makes of a run whose end is not stored, as PickUpRun
// decides it: said to the user, it must be what that start does. The note
// beside the database is read once here, as that start reads it once; one
// that cannot be read is what keeps the run, and is named.
std::string WhyKeptAndWhatTheNextStartDoes(int project_id) {
  constexpr const char* kNotStored = "The run's end could not be stored in the database: ";
  constexpr const char* kEnds = "the next start of the program ends the run";
  core::RunState run;
  if (!ReadRunState(&run)) return std::string(kNotStored) + kEnds;
  RunEndMark mark;
  const MarkFound found = ReadRunEndMark(&mark);
  if (found == MarkFound::kFailed) {
    return "The note of the run's end beside the database could not be read (the disk could not be read): the run "
           "is kept, and the next start of the program that can read it ends the run";
  }
  if (run.status == core::kStatusCompleted) return std::string(kNotStored) + kEnds;
  int error = 0;
  std::string text;
  const bool error_read = core::Project::ReadError(project_id, &error, &text);
  const NoteVerdict verdict = JudgeReadRunEndMark(found, run, error_read ? error : 0, &mark);
  if (!error_read || verdict == NoteVerdict::kTrusted || verdict == NoteVerdict::kUnread ||
      verdict == NoteVerdict::kPlanNotEnded) {
    return std::string(kNotStored) + kEnds;
  }
  switch (run.status) {
    case core::kStatusUnknown:
      return std::string(kNotStored) +
             "nor noted beside it, and the next start of the program ends the run as one an unexpected reboot cut "
             "short (error " + std::to_string(core::status::kUnexpectedReboot) +
             "), or, when the machine has not booted by then, as one cut short without a reboot (error " +
             std::to_string(core::status::kUnknownControllerError) + ")";
    case core::kStatusCanceled:
      return std::string(kNotStored) + "the next start of the program ends the run as stopped by the user (error " +
             std::to_string(core::status::kCancelled) + ")";
    case core::kStatusResume:
      return std::string(kNotStored) + "the next start of the program goes on with the run";
    default:
      return std::string(kNotStored) + kEnds;
  }
}

}  // namespace

RunEndOutcome EndRunAndReadOutcome(int project_id, bool end_stored, const std::string& restart_command) {
  RunEndOutcome outcome;
  if (end_stored) {
    outcome.cleared = ResetRunState();
    outcome.put_back = outcome.cleared;
  } else {
    outcome.put_back = PutBackKeepingTheRun();
  }

  const core::query::Found project = core::Project::FindError(project_id, &outcome.error_number, &outcome.text);
  if (project != core::query::Found::kValue) {
    // Nothing tells how this run ended: no success, whatever else held.
    outcome.error_number = 0;
    outcome.text.clear();
    AddFailure(&outcome, core::status::kUnknownControllerError,
               "The run's project (" + std::to_string(project_id) +
                   (project == core::query::Found::kMissing ? ") is not in the database"
                                                             : ") could not be read from the database") +
                   ": how the run ended is not known",
               true);
  }
  if (!outcome.cleared) {
    AddFailure(&outcome, core::status::kUnknownControllerError,
               end_stored ? "The run could not be cleared: the next start of the program ends it again"
                          : WhyKeptAndWhatTheNextStartDoes(project_id),
               false);
    // The next boot is that start: nobody may be there to start it by hand.
    std::string why_not;
    if (!KeepAutostart(restart_command, &why_not)) {
      AddFailure(&outcome, core::status::kUnknownControllerError,
                 std::string("The restart value ") + kAutostartValueName + " could not be kept (" + why_not +
                     "): the next boot does not start the program; start it by hand to end the run",
                 true);
    }
  }
  if (!end_stored && !outcome.put_back) {
    AddFailure(&outcome, core::status::kSystemConfigRestoreFailed,
               "What the run changed on the machine could not all be put back (the log names it): the next start "
               "of the program tries again",
               true);
  }
  // A database that took no write could not record how the run ended.
  const int unwritable = core::CheckDatabaseWritable();
  if (unwritable != 0) {
    AddFailure(&outcome, core::status::kUnknownControllerError,
               "The database cannot be written (" + std::to_string(unwritable) +
                   "): the run could not be recorded",
               false);
  }
  return outcome;
}

}  // namespace controller
