// The run's data at its start, at a start of the program and at its end
// (run_owner.h).

#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "controller/autostart.h"
#include "controller/machine_restore.h"
#include "controller/plan_sections.h"
#include "controller/run_end_mark.h"
#include "controller/run_owner.h"
#include "controller/run_report.h"
#include "controller/run_totals.h"
#include "core/database/all_or_none.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/texts/error_message_table.h"
#include "core/texts/message_codes.h"
#include "platform/expand_path.h"
#include "platform/machine_power.h"
#include "platform/spawn_support.h"
#include "platform/text.h"
#include "platform/try_again.h"
#include "sysconfig/tables.h"

namespace controller {

using Key = core::RunState::Key;

namespace {

// A restore that fails at the end of a run is tried again at the next
// start; failing there too, what is left is given up rather than holding
// every later start.
constexpr int kFailedEndsBeforeGivingUp = 2;

// A run its program left going while nothing rebooted (run_owner.h).
constexpr char kCutShortWithoutReboot[] =
    "The run was cut short without a reboot: its program ended before the run did, and the database holds no end "
    "of it (the disk refused the run's last writes, or the program was ended)";

std::string Listed(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Says what could not be put back (on the project, in the log and on
// standard error, as no window may be there to show it) and forgets the
// saved configuration: what could be restored is back, the rest is given up.
// False when the project did not take the failure: the saved configuration
// is then kept, so that a later end gives it up again and records it.
bool GiveUpRestore(int project_id, const std::vector<std::string>& undone) {
  const int code = core::status::kSystemConfigRestoreFailed;
  const std::string text = core::ErrorMessageTable().GetText(code) + ": " + Listed(undone) + " could not be put back";
  wxLogError("%s: %s", "controller::GiveUpRestore", platform::FromUtf8(text));
  std::fprintf(stderr, "%s\n", text.c_str());
  // An earlier error of the run keeps its number; the text says both. A run
  // validated before its end gave up counts for nothing: the validity goes
  // in the same write.
  const bool recorded = core::WriteAllOrNone([project_id, code, &text] {
    const int error = core::Project::GetErrorNumber(project_id);
    if (error < 0) return false;
    const int set =
        error == 0 || error == code
            ? core::Project::SetError(project_id, code, text)
            : core::Project::SetErrorMessage(project_id, core::Project::GetErrorMessage(project_id) + "; " + text);
    return set == 0 && (!core::Project::IsValid(project_id) || core::Project::SetValid(project_id, false) == 0);
  });
  if (!recorded) {
    wxLogError("%s: the failure could not be recorded on the project", "controller::GiveUpRestore");
    return false;
  }
  const int reset = sysconfig::ResetSysconfigState();
  if (reset != 0) {
    wxLogError("%s: the saved configuration could not be forgotten (%d)", "controller::GiveUpRestore", reset);
  }
  return true;
}

// A run whose end was never stored, and never will be (`why`): nothing
// else tells how it ended, so it ends now, once, as failed. Said on
// standard error (no window may be there to show it) and in the log, and
// recorded on its project when there is one (`project_id` -1: there is
// none): error 2000, or added to the text of an earlier error. True when the end may clear
// the run; false when the project could not be read or did not take the
// failure: the run is then kept for the next start.
bool EndWithoutStoredEnd(int project_id, const std::string& why) {
  const std::string text = "The last run did not end as it should: " + why + "; it is ended as failed";
  wxLogError("%s: %s", "controller::PickUpRun", platform::FromUtf8(text));
  std::fprintf(stderr, "%s\n", text.c_str());
  if (project_id <= 0) return true;
  int error = 0;
  std::string error_text;
  if (!core::Project::ReadError(project_id, &error, &error_text)) {
    wxLogError("%s: the run's project cannot be read; the run is kept for the next start", "controller::PickUpRun");
    return false;
  }
  // Stored by an earlier start whose clearing of the run did not follow (a
  // kill, a refused read between them): said once.
  if (error > 0 && error_text.find(text) != std::string::npos) return true;
  // An earlier error of the run keeps its number; the text says both.
  const int recorded = error > 0 ? core::Project::SetErrorMessage(project_id, error_text + "; " + text)
                                 : core::Project::SetError(project_id, core::status::kUnknownControllerError, text);
  if (recorded != 0) {
    wxLogError("%s: the failure could not be recorded on the project; the run is kept for the next start",
               "controller::PickUpRun");
    return false;
  }
  return true;
}

// The boots of the machine its power journal holds; -1 when it cannot be
// read. The machine tool journals each boot, and the program every reboot
// it asks for.
int JournaledBoots() {
  std::vector<platform::PowerJournalEntry> entries;
  if (!platform::ReadPowerJournal(&entries).ok()) return -1;
  return platform::CountPowerRequests(entries, "boot");
}

// What the run's scripts make and their own ends remove, which a run cut
// short (killed, or refused by its disk) leaves: the workloads' work
// files below the installation's Work folder, and the scripts' status
// files in the temporary folder that nobody holds any more. Once the run
// is cleared nothing of it may stay.
void RemoveWhatTheRunLeft() {
  std::error_code error;
  std::filesystem::remove_all(platform::ExpandPath("%BENCHMARK_DIR%/Work"), error);
  if (error) {
    wxLogError("%s: the run's work files could not all be removed (%s)", "controller::ResetRunState",
               platform::FromUtf8(error.message()));
  }
  platform::RemoveAbandonedStatusFiles();
}

// Said on standard error and in the log: no window may be there to show it.
void SayOnPickUp(const std::string& text, bool as_error) {
  if (as_error) {
    wxLogError("%s: %s", "controller::PickUpRun", platform::FromUtf8(text));
  } else {
    wxLogMessage("%s", platform::FromUtf8(text));
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

// What the note of a run's end made of a run the database holds unended.
enum class NotedEnd {
  kNone,    // no note that counts: the run is picked up as the database holds it
  kStored,  // the end it notes is stored now
  kKept,    // nothing is known, or the end could not be stored: kept for the next start
};

NotedEnd TakeUpRunEndMark(const core::RunState& run, int project_error) {
  RunEndMark mark;
  switch (JudgeRunEndMark(run, project_error, &mark)) {
    case NoteVerdict::kNone:
      return NotedEnd::kNone;
    case NoteVerdict::kUnread:
      // Unread, it is kept as it is: the next start that can read it decides.
      SayOnPickUp("The note of the last run's end beside the database, or the run's place in its plan, could not be "
                  "read (the disk could not be read): the run is kept for the next start",
                  true);
      return NotedEnd::kKept;
    case NoteVerdict::kRefused:
      SayOnPickUp("The note of the last run's end beside the database was refused (it was not written by this "
                  "installation's program): the run ends as it would without it",
                  true);
      return NotedEnd::kNone;
    case NoteVerdict::kPlanNotEnded: {
      // Not a success: the run ended before its plan's end (through its
      // error or fatal plan), and the database refused its end and its
      // failure. The note is there because the disk refused them: so the run
      // ends, never as one an unplanned reboot cut short.
      const bool stopped = run.status == core::kStatusCanceled;
      mark.error_number = stopped ? core::status::kCancelled : core::status::kUnknownControllerError;
      mark.error_text = stopped ? core::ErrorMessageTable().GetText(core::status::kCancelled)
                                : "The run ended before its plan's end, and the database refused to store its end "
                                  "and its failure (the disk did not take the writes)";
      SayOnPickUp("The note of the last run's end names a run whose plan did not reach its end: it ended with a "
                  "failure the database did not store; storing it now",
                  true);
      break;
    }
    case NoteVerdict::kTrusted:
      SayOnPickUp("The last run reached its end, which was not stored: storing it now", false);
      break;
  }
  if (!StoreRunEnd(run.project_id, mark)) {
    SayOnPickUp("The last run's end could not be stored in the database: the run is kept for the next start", true);
    return NotedEnd::kKept;
  }
  return NotedEnd::kStored;
}

// A run whose end is stored may have a note beside the database still: its
// end was stored while the note could not be read (StoreRunEnd), and the
// failure the note may hold is the run's. Recorded now where the project
// holds none; then the note goes. False when the note cannot be read yet,
// or the failure could not be recorded: the run is kept for the next start.
bool TakeUpNotedFailure(int project_id) {
  RunEndMark mark;
  switch (ReadRunEndMark(&mark)) {
    case MarkFound::kNone:
      // The room made for a note with the run, left blank (its end's store
      // could not read it): it goes with the run it was made for.
      if (!RemoveRunEndMark()) {
        wxLogError("%s: the room made for the run's end note could not be removed", "controller::PickUpRun");
      }
      return true;
    case MarkFound::kFailed:
      SayOnPickUp("The note of the last run's end beside the database could not be read (the disk could not be "
                  "read): the run is kept for the next start",
                  true);
      return false;
    case MarkFound::kRefused:
      SayOnPickUp("The note of the last run's end beside the database was refused (it was not written by this "
                  "installation's program): the run ends as it would without it",
                  true);
      return true;
    case MarkFound::kFound:
      break;
  }
  if (mark.project_id != project_id) return true;
  if (mark.error_number > 0) {
    const auto record = [project_id, &mark] {
      const int error = core::Project::GetErrorNumber(project_id);
      if (error < 0) return false;
      return error > 0 || core::Project::SetError(project_id, mark.error_number, mark.error_text) == 0;
    };
    std::string reason;
    if (!platform::TryUpToThreeTimes([&] { return core::WriteAllOrNone(record, &reason); })) {
      SayOnPickUp("The failure noted beside the database could not be recorded on the run's project (" + reason +
                      "): the run is kept for the next start",
                  true);
      return false;
    }
  }
  if (!RemoveRunEndMark()) wxLogError("%s: the note of the run's end could not be removed", "controller::PickUpRun");
  return true;
}

}  // namespace

NoteVerdict JudgeRunEndMark(const core::RunState& run, int project_error, RunEndMark* mark) {
  const MarkFound found = ReadRunEndMark(mark);
  return JudgeReadRunEndMark(found, run, project_error, mark);
}

NoteVerdict JudgeReadRunEndMark(MarkFound found, const core::RunState& run, int project_error,
                                const RunEndMark* mark) {
  switch (found) {
    case MarkFound::kNone:
      return NoteVerdict::kNone;
    case MarkFound::kFailed:
      return NoteVerdict::kUnread;
    case MarkFound::kRefused:
      return NoteVerdict::kRefused;
    case MarkFound::kFound:
      break;
  }
  if (mark->project_id != run.project_id) return NoteVerdict::kNone;
  if (mark->error_number > 0 || project_error > 0) return NoteVerdict::kTrusted;
  bool at_end = false;
  if (!ReadPlanEndReached(run.aggregation_id, &at_end)) return NoteVerdict::kUnread;
  return at_end ? NoteVerdict::kTrusted : NoteVerdict::kPlanNotEnded;
}

namespace {

// The project row and its copies of the settings and of the configuration
// templates, with the run state pointing at it, "unknown". The id, or -1.
int CreateRunProject(int settings_project_id) {
  const int id =
      core::CreateProject("", core::Settings::GetInt("iteration_count", settings_project_id), "", false, false);
  if (id < 0) return -1;
  core::RunState run;
  run.project_id = id;
  run.status = core::kStatusUnknown;
  if (run.Save({Key::kProjectId, Key::kStatus}) != 0 || core::Settings::CopyDefaults(id) != 0 ||
      sysconfig::CopySysconfigTemplates(id) != 0) {
    return -1;
  }
  return id;
}

// The project's name, scenarios and iterations, and the run state's start
// values. False at the first write (or read) that fails.
bool FillRunProject(int project_id, const std::string& name, const std::vector<std::string>& scenarios,
                    const char* log_tag) {
  if (core::Project::SetScenarioList(project_id, scenarios) != 0 || core::Project::SetName(project_id, name) != 0) {
    return false;
  }
  const int iterations = core::Settings::GetInt("iteration_count", project_id);
  if (core::Project::SetIterations(project_id, iterations) != 0) return false;
  if (core::Settings::GetBool("power_test", project_id) && core::Project::SetEnergyTest(project_id, true) != 0) {
    return false;
  }
  const bool conditioning = core::Settings::GetBool("conditioning_run", project_id);
  std::vector<int> scripts;
  for (const std::string& abbreviation : core::Project::GetScenarioList(project_id)) {
    scripts.push_back(core::Scenario::GetScriptCount(core::Scenario::GetIdByAbbr(abbreviation)));
  }
  int total = TotalScriptRuns(conditioning, iterations, scripts);
  if (total <= 0) {
    wxLogWarning("%s: unable to get total number of scripts from aggregation file", log_tag);
    total = 1;
  }
  if (core::Settings::SetInt("total_scripts", total, project_id) != 0) return false;
  core::RunState run;
  run.current_iteration = conditioning ? 0 : 1;
  run.script_count = 0;
  run.project_progress = 0.0;
  run.first_run = 1;
  run.boots_seen = JournaledBoots();
  return run.Save({Key::kCurrentIteration, Key::kScriptCount, Key::kProjectProgress, Key::kFirstRun,
                   Key::kBootsSeen}) == 0;
}

}  // namespace

int PrepareNewRun(const std::string& name, const std::vector<std::string>& scenarios, int settings_project_id,
                  const char* log_tag, std::string* reason) {
  int id = -1;
  std::string refused;
  // A run starts whole or not at all: a project left half made would read
  // as a success that never ran, and a run state naming no project would
  // run a plan whose end nothing can record.
  // Made whole again when the disk refused a try once.
  const bool made = platform::TryUpToThreeTimes([&] {
    if (core::WriteAllOrNone(
            [&] {
              id = CreateRunProject(settings_project_id);
              return id > 0 && FillRunProject(id, name, scenarios, log_tag);
            },
            &refused, "a read of the database failed")) {
      return true;
    }
    // The id taken back is free again.
    core::Project::ForgetIdBase();
    return false;
  });
  if (!made) {
    wxLogError("%s: the run could not be stored in the database (%s); nothing was started", log_tag,
               platform::FromUtf8(refused));
    if (reason != nullptr) *reason = refused;
    return -1;
  }
  // A note of an earlier run's end is no note of this one; made now at its
  // full size, the note of this run's end fits when the disk has filled.
  if (!ReserveRunEndMark()) wxLogError("%s: the note of the run's end could not be made ready", log_tag);
  return id;
}

PickedUpRun PickUpRun() {
  static const char* const kTag = "controller::PickUpRun";
  core::RunState run;
  PickedUpRun picked;
  if (!core::RunState::Read(&run)) {
    // Nothing tells whether a run is going: it is kept, with the machine
    // put back, for a start that can read it.
    wxLogError("%s: the run state cannot be read; a run is kept for the next start", kTag);
    picked.start = RunStart::kFinished;
    picked.end_stored = false;
    return picked;
  }
  if (run.status == core::kStatusNewRun) {
    // The value exists only for a run. Left behind (the registry took no
    // write at the run's end), it would start the program at every boot.
    // Another installation's value stays: its run resumes through it.
    if (!RemoveLeftAutostart()) {
      wxLogError("%s: the autostart value %s of no run could not be removed", kTag, kAutostartValueName);
    }
    // So does a note of a run's end that a later start stored.
    if (!RemoveRunEndMark()) wxLogError("%s: a note of an ended run could not be removed", kTag);
    return picked;
  }
  picked.project_id = run.project_id;
  int error = 0;
  std::string error_text;
  const core::query::Found project = run.project_id > 0
                                         ? core::Project::FindError(run.project_id, &error, &error_text)
                                         : core::query::Found::kMissing;
  if (project == core::query::Found::kFailed) {
    // The run's project may be there: its end is one not stored, so that
    // the run is kept (the machine put back) and the next start tries again.
    wxLogError("%s: the run's project %d cannot be read; the run is kept for the next start", kTag, run.project_id);
    picked.start = RunStart::kFinished;
    picked.end_stored = false;
    return picked;
  }
  if (project == core::query::Found::kMissing) {
    picked.start = RunStart::kFinished;
    // No project to record the failure in.
    picked.end_stored = EndWithoutStoredEnd(
        -1, "the run's project (" + std::to_string(run.project_id) + ") is not in the database");
    return picked;
  }
  if (run.status == core::kStatusCompleted) {
    // The note is read once per start: here, for a run whose end was stored
    // before this start.
    if (!TakeUpNotedFailure(run.project_id)) {
      picked.start = RunStart::kFinished;
      picked.end_stored = false;
      return picked;
    }
  } else {
    // A run whose plan reached its end, with the end refused by the
    // database, left a note beside it: it is no run cut short. Its end is
    // stored now and it ends as what it was.
    switch (TakeUpRunEndMark(run, error)) {
      case NotedEnd::kKept:
        picked.start = RunStart::kFinished;
        picked.end_stored = false;
        return picked;
      case NotedEnd::kStored:
        run.status = core::kStatusCompleted;
        break;
      case NotedEnd::kNone:
        break;
    }
  }
  if (run.status == core::kStatusCompleted) {
    picked.start = RunStart::kFinished;
    switch (FinishDueReport(run.project_id)) {
      case DueReport::kFinished:
        picked.end_stored = true;
        break;
      case DueReport::kKept:
        picked.end_stored = false;
        break;
      case DueReport::kNoEnd:
        picked.end_stored = EndWithoutStoredEnd(
            run.project_id, "the run stopped without storing its end (a stop, or a battery run at its threshold)");
        break;
    }
    return picked;
  }
  // The user's stop cut short (a second signal, a kill, a power cut) ends
  // as that stop, through its fatal plan, and stays a stop however often it
  // is cut short again. A restart while the run was going, without a
  // planned reboot, is an unexpected one when the machine booted since the
  // run's program took the run up; when the power journal holds no boot
  // since, nothing rebooted: the program ended before the run did (a disk
  // that refused the run's writes, or an end the program was given), and
  // the run ends as that. Any other run goes on, "unknown" again, with the
  // boots seen now, so that a restart before the next planned reboot counts
  // as cut short too.
  const int boots = JournaledBoots();
  int code = 0;
  std::string code_text;
  if (run.status == core::kStatusCanceled) code = core::status::kCancelled;
  if (run.status == core::kStatusUnknown) {
    const bool rebooted = boots < 0 || run.boots_seen < 0 || boots > run.boots_seen;
    code = rebooted ? core::status::kUnexpectedReboot : core::status::kUnknownControllerError;
    if (!rebooted) code_text = kCutShortWithoutReboot;
  }
  if (code != 0 && code_text.empty()) code_text = core::ErrorMessageTable().GetText(code);
  if (!code_text.empty() && code != core::status::kCancelled && code != core::status::kUnexpectedReboot) {
    SayOnPickUp(code_text, true);
  }
  const bool keep_status = run.status == core::kStatusCanceled;
  const auto writes = [&run, code, &code_text, keep_status, boots] {
    if (code != 0 && core::Project::SetError(run.project_id, code, code_text) != 0) return false;
    core::RunState seen;
    seen.boots_seen = boots;
    if (seen.Save({Key::kBootsSeen}) != 0) return false;
    return keep_status || core::RunState::SaveStatus(core::kStatusUnknown) == 0;
  };
  // A passing disk error must not decide how the run goes on: tried again.
  std::string reason;
  if (platform::TryUpToThreeTimes([&] { return core::WriteAllOrNone(writes, &reason); })) {
    picked.start = RunStart::kResume;
    return picked;
  }
  // Unwritten, the run would go on as if nothing had happened, or take
  // the next restart for a planned one: it is kept, as the database holds
  // it, for the next start.
  wxLogError("%s: the run could not be picked up (%s); it is kept for the next start", kTag,
             platform::FromUtf8(reason));
  picked.start = RunStart::kFinished;
  picked.end_stored = false;
  return picked;
}

bool PutBackKeepingTheRun() {
  // A run state that cannot be read does not tell what to put back. The
  // restart value stays in every case: the next boot is the start that
  // ends the run (EndRunAndReadOutcome sees that it is there).
  core::RunState run;
  std::vector<std::string> undone;
  if (!core::RunState::Read(&run) || !PutMachineBack(run.project_id, &undone)) {
    wxLogError("%s: the machine could not be put back; the next boot tries again",
               "controller::PutBackKeepingTheRun");
    return false;
  }
  return true;
}

bool ResetRunState() {
  static const char* const kTag = "controller::ResetRunState";
  core::RunState run;
  if (!core::RunState::Read(&run)) {
    // Without the run state nothing tells what to put back. The end counts
    // as a failed one all the same, so that the next start that reads the
    // run state gives up what it cannot put back instead of trying anew.
    wxLogError("%s: the run state could not be read; keeping the run until the machine is put back", kTag);
    if (core::RunState::CountRestoreFailure() != 0) wxLogError("%s: the failed end could not be counted", kTag);
    return false;
  }
  std::vector<std::string> undone;
  if (!PutMachineBack(run.project_id, &undone)) {
    const int failures = std::max(run.restore_failures, 0) + 1;
    if (failures < kFailedEndsBeforeGivingUp) {
      // The run stays, and so does the value that starts the program at the
      // next boot: that start ends the run again and tries once more.
      run.restore_failures = failures;
      if (run.Save({Key::kRestoreFailures}) == 0) {
        wxLogError("%s: keeping the run until the machine is put back", kTag);
        return false;
      }
      // Uncounted, every later start would try as if for the first time.
      wxLogError("%s: the failed restore could not be counted; giving up now", kTag);
    }
  }
  // The value goes with the run; one the registry keeps is named with the
  // rest of what could not be put back. Without a run (a window closed, a
  // start refused before any run) a value there is one left behind, maybe
  // by another installation whose run resumes through it.
  const bool no_run = run.status == core::kStatusNewRun && run.project_id <= 0;
  std::string why_kept = "the machine's registry could not be written";
  const bool removed = no_run ? RemoveLeftAutostart(&why_kept) : RemoveAutostart();
  if (!removed) undone.push_back(std::string("the autostart value ") + kAutostartValueName + " (" + why_kept + ")");
  if (!undone.empty() && !GiveUpRestore(run.project_id, undone)) return false;
  if (core::RunState::Reset() != 0) {
    wxLogError("%s: the run state could not be cleared; the next start ends the run again", kTag);
    return false;
  }
  RemoveWhatTheRunLeft();
  core::Settings::ResetToDefaults();
  sysconfig::Sysconfig::ResetStatusFromPriority();
  return true;
}

}  // namespace controller
