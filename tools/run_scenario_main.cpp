// vantrel-run-scenario <scenario abbreviation>...
// vantrel-run-scenario
//
// Runs a project of the installation named by BENCHMARK_DIR through the run
// controller and the Harness: the project's run plan (table "aggregation")
// from its first row, with its iterations, checkpoints, retries and reboots.
// With scenario abbreviations it starts a new run of those scenarios; without
// arguments it goes on with the run the database holds, as the program does
// when the machine comes back from a reboot. Before a new run it registers
// itself (without arguments) to start at the machine's next boot, so that
// the machine tool resumes the run after a reboot row.
//
// Ctrl-C (SIGINT) is the user's stop, as the program's Stop command: the
// run is cancelled and ends through its plan.
//
// At the end it prints the project's outcome, the timings its scripts
// recorded and where the run's PDF report is, and clears the run as the
// program does at the end of a run.
// Needs a display (xvfb-run will do).
// Exit status 0 when the run completed without an error, 1 otherwise, 2 for
// a wrong call (a scenario the installation does not have among them).

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controller/autostart.h"
#include "controller/controller_ids.h"
#include "controller/run_end.h"
#include "controller/run_owner.h"
#include "core/database/database.h"
#include "core/database/sql_text.h"
#include "core/run_log/db_log.h"
#include "core/run_state/run_state.h"
#include "core/tables/measure.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "harness/actions/protected_files.h"
#include "harness/power_meter.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "report/report_path.h"
#include "tools/open_installation.h"

namespace {

constexpr const char* kTool = "vantrel-run-scenario";

// Set by SIGINT; the event loop passes the stop on to the controller.
volatile sig_atomic_t stop_asked = 0;

void AskToStop(int) { stop_asked = 1; }

int Usage(FILE* stream, int status) {
  std::fprintf(stream,
               "usage: vantrel-run-scenario <scenario abbreviation>...\n"
               "           starts a new run of the named scenarios (PR, CR, RE, ...) through the run\n"
               "           controller and the harness, and registers itself to go on after a reboot\n"
               "       vantrel-run-scenario\n"
               "           goes on with the run the database holds (after a reboot)\n"
               "       vantrel-run-scenario --help\n"
               "           shows this text\n"
               "The installation is the folder named by BENCHMARK_DIR; a display is needed (xvfb-run\n"
               "will do); Ctrl-C stops the run. Exit status: 0 the run completed without an error,\n"
               "1 otherwise, 2 for a wrong call.\n");
  return status;
}

// The named scenarios that the installation cannot run, said with the ones
// it can; false when there is one.
bool ScenariosExist(const std::vector<std::string>& scenarios) {
  const std::vector<std::string> known = core::Scenario::GetEnabledAbbrs();
  std::string unknown;
  for (const std::string& scenario : scenarios) {
    if (std::find(known.begin(), known.end(), scenario) == known.end()) unknown += (unknown.empty() ? "" : ", ") + scenario;
  }
  if (unknown.empty()) return true;
  std::string list;
  for (const std::string& abbreviation : known) list += (list.empty() ? "" : ", ") + abbreviation;
  std::fprintf(stderr, "%s: no scenario %s in this installation; its scenarios: %s\n", kTool, unknown.c_str(),
               list.empty() ? "(none)" : list.c_str());
  return false;
}

// The overall score is computed over every scenario it counts, or not at
// all: a run of some of them is told beforehand that it ends without one
// (error 2020, "Failed to generate score") and so with status 1.
void TellWhatTheOverallScoreNeeds(const std::vector<std::string>& scenarios) {
  std::string counted, missing;
  for (const std::string& abbreviation : core::Scenario::GetOverallAbbrs()) {
    counted += (counted.empty() ? "" : ", ") + abbreviation;
    if (std::find(scenarios.begin(), scenarios.end(), abbreviation) == scenarios.end()) {
      missing += (missing.empty() ? "" : ", ") + abbreviation;
    }
  }
  if (missing.empty()) return;
  std::printf("%s: the overall score needs every scenario it counts (%s); without %s this run ends without a "
              "score (error 2020)\n",
              kTool, counted.c_str(), missing.c_str());
  std::fflush(stdout);
}

class ToolApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

int PrintRow(void*, int columns, char** values, char**) {
  for (int i = 0; i < columns; ++i) std::printf("%s%-22s", i ? "  " : "    ", values[i] ? values[i] : "NULL");
  std::printf("\n");
  return 0;
}

void PrintOutcome(int project_id) {
  const core::SqlArgs project = {core::SqlArg::Int(project_id)};
  std::printf("\nproject %d \"%s\": error %d%s%s\n", project_id, core::Project::GetName(project_id).c_str(),
              core::Project::GetErrorNumber(project_id), core::Project::GetErrorMessage(project_id).empty() ? "" : ", ",
              core::Project::GetErrorMessage(project_id).c_str());
  std::printf("measure_performance:\n    %-22s  %-22s  %-22s  %-22s  %-22s\n", "scenario", "iteration", "retry", "opid",
              "measurement (ms)");
  core::ExecuteSql(core::WithTable("SELECT scenario_id, iteration, retry_count, opid, measurement FROM '%s' WHERE "
                                   "project_id = ?1 ORDER BY id",
                                   core::Measure::kPerformanceTable),
                   project, PrintRow, nullptr);
  std::printf("errors:\n");
  core::ExecuteSql("SELECT scenario_id, iteration, retry_count, error_number, error_message FROM errors WHERE "
                   "project_id = ?1 ORDER BY id",
                   project, PrintRow, nullptr);
}

// The newest report of the project in the desktop's "Results" folder (the
// done state wrote it), or the empty text when there is none.
std::string NewestReport(int project_id) {
  const std::string folder = report::ResultsFolder();
  const std::string base = report::ReportBaseName(core::Project::GetName(project_id));
  std::string newest;
  struct timespec newest_time = {0, 0};
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return newest;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const bool ours = name.compare(0, base.size(), base) == 0 && name.size() > 4 &&
                      name.compare(name.size() - 4, 4, ".pdf") == 0 &&
                      (name.size() == base.size() + 4 || name[base.size()] == '_');
    struct stat st;
    const std::string path = platform::JoinPath(folder, name);
    if (!ours || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (newest.empty() || st.st_mtim.tv_sec > newest_time.tv_sec ||
        (st.st_mtim.tv_sec == newest_time.tv_sec && st.st_mtim.tv_nsec > newest_time.tv_nsec)) {
      newest = path;
      newest_time = st.st_mtim;
    }
  }
  ::closedir(dir);
  return newest;
}

void PrintReport(int project_id) {
  const std::string report = NewestReport(project_id);
  if (report.empty()) {
    std::printf("report: none was written\n");
  } else {
    std::printf("report: %s\n", report.c_str());
  }
}

// The run's end, as the program ends it (controller::EndRunAndReadOutcome),
// then its outcome as the database holds it. 0 only for a run that ended
// without an error and is cleared.
int EndRun(int project_id, bool end_stored) {
  const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(project_id, end_stored);
  if (!end_stored) std::printf("the run's end could not be stored; the next start ends the run\n");
  PrintOutcome(project_id);
  PrintReport(project_id);
  if (outcome.error_number != 0) {
    std::printf("outcome: error %d, %s\n", outcome.error_number, outcome.text.c_str());
  }
  return outcome.error_number == 0 ? 0 : 1;
}

int RunProject(const std::vector<std::string>& scenarios, core::DBLog* run_log) {
  const controller::PickedUpRun picked = controller::PickUpRun();
  int project_id = picked.project_id;
  if (picked.start == controller::RunStart::kFinished) return EndRun(project_id, picked.end_stored);
  if (picked.start == controller::RunStart::kNewRun) {
    if (scenarios.empty()) {
      std::fprintf(stderr, "%s: no run in progress; name the scenarios of a new run\n", kTool);
      return 2;
    }
    // Registered first: no run is stored that no boot would resume.
    std::string refused;
    if (!controller::WriteAutostart(controller::AutostartCommand(platform::ProgramFolder(), kTool), &refused)) {
      std::fprintf(stderr, "%s: cannot register the program to start after a reboot (%s): nothing was started\n",
                   kTool, refused.c_str());
      return 1;
    }
    project_id = controller::PrepareNewRun("Demo", scenarios, 0, kTool, &refused);
    if (project_id < 0) {
      // Nothing of the run was kept, and nothing was touched yet.
      std::fprintf(stderr, "%s: the run could not be stored in the database (%s): nothing was started\n", kTool,
                   refused.c_str());
      if (!controller::RemoveAutostart()) std::fprintf(stderr, "%s: the restart value could not be removed\n", kTool);
      return 1;
    }
    std::printf("project %d: a new run of %zu scenario(s)\n", project_id, scenarios.size());
  } else if (!scenarios.empty()) {
    std::fprintf(stderr, "%s: a run is in progress; run without arguments to go on with it\n", kTool);
    return 2;
  } else {
    std::printf("project %d: going on with the run after row %d\n", project_id,
                core::RunState::Load().aggregation_id);
  }
  std::fflush(stdout);
  run_log->SetContext(core::DBLog::kDefaultComponent, project_id, 0, 0, 0);
  controller::RunOwner owner;
  if (!owner.Start()) {
    std::fprintf(stderr, "%s: the controller did not start\n", kTool);
    return 1;
  }
  wxTimer stop_check;
  stop_check.Bind(wxEVT_TIMER, [&owner](wxTimerEvent&) {
    if (stop_asked == 0) return;
    stop_asked = 0;
    owner.controller().Abort();
  });
  stop_check.Start(20);
  struct sigaction stop = {};
  stop.sa_handler = AskToStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  const int result = owner.RunToEnd();
  stop_check.Stop();
  const bool completed = result == controller::kRunCompleted || result == controller::kRunEndNotStored;
  std::printf("run %s\n", completed ? "completed" : "cancelled");
  const int status = EndRun(project_id, result != controller::kRunEndNotStored);
  return completed ? status : 1;
}

// Each state the controller enters, as it is logged.
class StatePrinter : public wxLog {
 public:
  explicit StatePrinter(wxLog* next) : next_(next) {}
  ~StatePrinter() override { delete next_; }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override {
    if (message.EndsWith(": Entering state")) {
      std::printf("  %s\n", static_cast<const char*>(message.BeforeFirst(':').utf8_str()));
      std::fflush(stdout);
    } else if (level <= wxLOG_Warning) {
      std::fprintf(stderr, "  %s\n", static_cast<const char*>(message.utf8_str()));
    }
    if (next_ != nullptr) next_->LogRecord(level, message, info);
  }

 private:
  wxLog* next_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> scenarios(argv + 1, argv + argc);
  if (scenarios.size() == 1 && scenarios[0] == "--help") return Usage(stdout, 0);
  for (const std::string& scenario : scenarios) {
    if (scenario.empty() || scenario[0] == '-') return Usage(stderr, 2);
  }
  // One run at a time per installation, the program's included.
  platform::InstanceLock installation_lock;
  const platform::Status locked = install::LockNamedInstallation(&installation_lock);
  if (!locked.ok()) {
    std::fprintf(stderr, "%s: %s\n", kTool, locked.message().c_str());
    return 1;
  }
  // The installation first: its faults are reported also where no display is.
  const platform::Status opened = install::OpenNamedInstallation();
  if (!opened.ok()) {
    std::fprintf(stderr, "%s: %s\n", kTool, opened.message().c_str());
    return 1;
  }
  // A run of no scenario would walk the plan doing nothing; going on with
  // no run would do nothing either. Both are told before the toolkit starts.
  bool known_call = ScenariosExist(scenarios);
  if (known_call && scenarios.empty() && core::RunState::Load().status == core::kStatusNewRun) {
    std::fprintf(stderr, "%s: no run in progress; name the scenarios of a new run\n", kTool);
    known_call = false;
  }
  if (!known_call) {
    core::CloseDatabase();
    return Usage(stderr, 2);
  }
  if (!scenarios.empty() && core::RunState::Load().status == core::kStatusNewRun) {
    TellWhatTheOverallScoreNeeds(scenarios);
  }
  platform::ExportProgramFolder();
  wxApp::SetInstance(new ToolApp);
  int one = 1;
  if (!wxEntryStart(one, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "%s: the toolkit did not start (no display? use xvfb-run)\n", kTool);
    core::CloseDatabase();
    return 1;
  }
  auto* run_log = new core::DBLog;
  delete wxLog::SetActiveTarget(new StatePrinter(run_log));
  wxLog::SetLogLevel(wxLOG_Status);
  int result = 1;
  {
    auto loop = std::make_unique<wxGUIEventLoop>();
    wxEventLoopActivator activator(loop.get());
    // Like the program at start-up: a workload file an interrupted run left
    // decrypted gets its protected form back before anything else runs.
    harness::RestoreProtectedFiles();
    // And a killed run's energy measurement ends: its meter runs unowned.
    harness::PowerMeter::EndAbandonedMeasurement();
    result = RunProject(scenarios, run_log);
  }
  delete wxLog::SetActiveTarget(nullptr);
  core::CloseDatabase();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
