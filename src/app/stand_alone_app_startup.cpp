// Start-up and shut-down of the application object.

#include <sqlite3.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdio>

#include "app/app_prefetch_cleanup.h"
#include "app/command_line_scan.h"
#include "app/prompter.h"
#include "app/stand_alone_app.h"
#include "app/stop_signals.h"
#include "app/windows/settings_frame.h"
#include "app/windows/stand_alone_frame.h"
#include "controller/autostart.h"
#include "controller/controller.h"
#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/run_owner.h"
#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/database/open_failure.h"
#include "core/database/row_callbacks.h"
#include "core/run_log/db_log.h"
#include "core/run_state/run_state.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "core/translation/language.h"
#include "harness/actions/protected_files.h"
#include "harness/harness.h"
#include "harness/power_broadcast.h"
#include "harness/power_meter.h"
#include "platform/bring_window_to_front.h"
#include "platform/environment.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/machine_root.h"
#include "platform/numbers.h"
#include "platform/power_events.h"
#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "report/save_results.h"
#include "system/power_meter_library.h"
#include "ui/hud.h"
#include "ui/keyboard_focus.h"
#include "ui/msg_timer_dialog.h"
#include "ui/resources.h"

namespace app {
namespace {

constexpr const char* kInitTag = "StandAloneApp::OnInit";
constexpr const char* kProgram = "Vantrel25";
constexpr const char* kDatabaseFile = "%BENCHMARK_DIR%/Config/Vantrel25.db";
constexpr const char* kSetBenchmarkDir =
    "set BENCHMARK_DIR to the folder the benchmark is installed in (the one holding Config/Vantrel25.db)";
// Kept for the program's lifetime: the toolkit holds on to the text.
const char* const kLogTimestamp = "[%Y-%m-%d %H:%M:%S] ";
// How long a start-up failure's box waits before the program ends by itself
// where nobody may be at the screen.
constexpr int kFatalCountDownSeconds = 60;

// The run the database holds was begun from the command line (a project
// named there, so the program exits at its end): the starts that carry it
// on after a reboot, by the machine's autostart value, have nobody at the
// screen either. That value holds no arguments, so the run's project,
// which keeps the setting, is what says so. A read that fails cannot tell
// that anybody is there: such a start reports on standard error and in the
// run log rather than in a box that may wait for ever.
bool ResumesAnUnattendedRun() {
  core::RunState state;
  if (!core::RunState::Read(&state)) return true;
  if (state.status == core::kStatusNewRun) return false;
  std::string exits;
  if (core::Settings::Find("exit_application", state.project_id, &exits) != core::Settings::Found::kValue) return true;
  return core::TextToBool(exits);
}

// A start that fails before the database tells how its run was begun may
// be the machine's boot carrying on a run begun from the command line, with
// nobody at the screen: so it may be while this installation's restart
// value is there (or whose it is cannot be told). The machine's registry
// answers where the database cannot be read.
bool MayCarryOnARun() {
  const std::string command = controller::ReadAutostart();
  return !command.empty() && controller::OwnerOfAutostartCommand(command, platform::ProgramFolder()) !=
                                 controller::AutostartOwner::kAnother;
}

}  // namespace

bool StandAloneApp::Initialize(int& argc, wxChar** argv) {
  // Choosing its visuals, the toolkit may load the whole OpenGL stack (on a
  // machine without a graphics driver, a software renderer of some forty
  // megabytes resident); the program draws with cairo alone. GDK_GL is the
  // toolkit's own switch, read once while it starts; it is withdrawn then, so
  // the workloads the program starts find the environment they were given.
  const platform::env::ScopedDefault without_opengl("GDK_GL", "disable");
  // The toolkit's own start-up target shows its records in a box, which is
  // what the toolkit cannot show when its own start failed. (Once started,
  // the toolkit drops whichever target this start had.)
  delete wxLog::SetActiveTarget(new wxLogStderr);
  bool started = false;
  {
    const wxLogNull toolkit_words;  // they name a setting of the toolkit; ours follow
    started = wxApp::Initialize(argc, argv);
  }
  if (!started) {
    const wxString display = wxGetenv("DISPLAY");
    std::fprintf(stderr, "Vantrel25: the toolkit could not start on the display \"%s\"\n",
                 display.utf8_str().data());
  }
  return started;
}

bool StandAloneApp::OnInit() {
  // Until the run log takes over, records go to the standard error stream:
  // the toolkit's own target would show them in a box that waits for a
  // click, and an unattended run has nobody to click it.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(wxString(argv[i]).utf8_string());
  const bool names_a_project = NamesAProject(arguments);
  unattended_ = names_a_project;
  // A start refused for what it was given writes nothing, not even the
  // run log's first row.
  if (!CheckEnvironment() || !CheckMachine() || !CheckInstallation()) return false;
  LoadFonts();
  ReadBenchmarkFacts();
  ui::Resources::RegisterImageHandlers();
  InstallRunLog();
  SetWorkingFolder();
  const std::string multiplier = platform::env::BenchmarkTimeoutMult();
  if (!multiplier.empty()) {
    const double value = platform::ParseLeadingReal(multiplier);
    if (value != 1.0) wxLogStatus("%s: Timeout multiplier set to %.2f", kInitTag, value);
  }
  if (IsCompatibilityMode()) {
    ShowError(kInitTag, wxString::Format("cannot run %s in compatibility mode", wxString::FromUTF8(benchmark_name_)));
    return false;
  }
  // The program's companions (the logger library's front end) are found
  // through the program folder by the workload scripts it starts.
  platform::ExportProgramFolder();
  // A workload file an interrupted run left decrypted gets its protected
  // form back before anything else runs.
  harness::RestoreProtectedFiles();
  // So does an energy measurement it left running.
  harness::PowerMeter::EndAbandonedMeasurement();
  // And the report's temporary folders that an earlier start could not
  // remove (the disk refused) or left when it was killed.
  report::RemoveAbandonedTemporaryParts();

  ListenForStopSignals();
  controller_ = std::make_unique<controller::Controller>(this);
  main_window_ = CreateMainWindow();
  hud_ = new ui::HUD(nullptr);
  ListenToPowerBroadcasts();
  // The settings window is built when first needed (SettingsWindow): it is
  // not on the way to the first shown window.

  const controller::PickedUpRun run = controller::PickUpRun();
  if (run.start == controller::RunStart::kNewRun) return StartNewRun();
  project_id_ = run.project_id;
  if (names_a_project) {
    // The given project cannot start over the run the database holds
    // (RefuseOverAKeptRun), and nobody waits at the screen to start it
    // later: that run ends first, then the given project starts.
    given_project_waits_ = true;
    const wxString plan = wxString::Format(
        "the database holds a run that has not ended (project %d): this start ends it first, then starts the "
        "project named on the command line",
        run.project_id);
    std::fprintf(stderr, "%s: %s\n", kProgram, plan.utf8_str().data());
    wxLogMessage("%s: %s", kInitTag, plan);
  }
  return ResumeStoredRun(run);
}

void StandAloneApp::ListenToPowerBroadcasts() {
  // The machine tells every top-level window; the heads-up display lives as
  // long as the program does, so it hears them for the application.
  hud_->Bind(harness::EVT_POWER_BROADCAST, [this](wxCommandEvent& broadcast) {
    broadcast.Skip();
    const int power_event = broadcast.GetInt();
    if (power_event == harness::kPowerEventSuspend || power_event == harness::kPowerEventStandby) {
      wxCommandEvent suspended(platform::EVT_POWER_SUSPENDED);
      ProcessEvent(suspended);
    } else if (power_event == harness::kPowerEventResumeSuspend) {
      wxCommandEvent resumed(platform::EVT_POWER_RESUME);
      ProcessEvent(resumed);
    }
  });
}

void StandAloneApp::ReportFatal(const wxString& message, const wxString& title) {
  ReportRefusal(message);
  if (unattended_) return;
  if (MayCarryOnARun()) {
    // Perhaps nobody is at the screen: the box closes by itself.
    ui::MsgTimerDialog::Look look;
    look.picture = wxART_ERROR;
    ui::MsgTimerDialog box(nullptr, title, message, "Exiting", kFatalCountDownSeconds, "Ok", "",
                           ui::MsgTimerDialog::kFirstIsDefault, 1, look);
    Prompter::Current().ShowModal(&box);
    return;
  }
  Prompter::Current().MessageBox(message, title, wxOK | wxICON_ERROR, nullptr);
}

void StandAloneApp::ReportRefusal(const wxString& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.utf8_str().data());
  // Standard error has it already; the run log, once there, keeps it too.
  if (run_log_ != nullptr) wxLogError("%s: %s", kInitTag, message);
}

bool StandAloneApp::CheckEnvironment() {
  // What the start was given to work with: a fault here is the caller's to
  // mend, said at once; the installation itself may be whole.
  const std::string benchmark_dir = platform::env::BenchmarkDir();
  if (benchmark_dir.empty()) {
    ReportRefusal(wxString::Format("the environment variable BENCHMARK_DIR is not set; %s", kSetBenchmarkDir));
    return false;
  }
  platform::PathKind config = platform::PathKind::kMissing;
  const platform::Status config_seen = platform::StatPath(platform::JoinPath(benchmark_dir, "Config"), &config);
  if (!config_seen.ok()) {
    // A folder the disk will not show may well be there: no "set it right".
    ReportRefusal(
        wxString::Format("the installation's folder could not be read (%s); start the program again once "
                         "the disk can be read",
                         wxString::FromUTF8(config_seen.message())));
    return false;
  }
  if (config != platform::PathKind::kDirectory) {
    ReportRefusal(wxString::Format("BENCHMARK_DIR names %s, which is no installation of the benchmark; %s",
                                   wxString::FromUTF8(benchmark_dir), kSetBenchmarkDir));
    return false;
  }
  if (platform::env::Lookup("APPDATA").value_or("").empty()) {
    ReportRefusal(
        "the environment variable APPDATA is not set; set it to the user's application data folder "
        "(on a desktop, ~/.local/share will do)");
    return false;
  }
  return true;
}

bool StandAloneApp::CheckInstallation() {
  wxFileName database(wxString::FromUTF8(platform::ExpandPath(kDatabaseFile)));
  database.MakeAbsolute();
  const std::string path = database.GetFullPath().utf8_string();
  platform::PathKind database_kind = platform::PathKind::kMissing;
  const platform::Status database_seen = platform::StatPath(path, &database_kind);
  if (!database_seen.ok()) {
    // A disk that refuses the look leaves a whole installation: no reinstall.
    ReportFatal(wxString::Format("Failed to look at DB file %s (%s): the disk could not be read; start the program "
                                 "again once it can",
                                 wxString::FromUTF8(path), wxString::FromUTF8(database_seen.message())),
                "Fatal Error");
    return false;
  }
  if (database_kind != platform::PathKind::kRegularFile) {
    ReportFatal(wxString::Format("Failed to find DB file %s, please reinstall benchmark", wxString::FromUTF8(path)),
                "Fatal Error");
    return false;
  }
  // The key is the installation's own secret, never a constant of the code.
  std::string key;
  const platform::Status secrets = platform::Secrets::Read(platform::secret::kDatabaseKey, &key);
  if (!secrets.ok()) {
    // A disk that refuses the read leaves a whole installation: no reinstall.
    const char* const advice = secrets.code() == platform::Status::Code::kIOError
                                   ? ": the disk could not be read; start the program again once it can"
                                   : ", please reinstall benchmark";
    ReportFatal(wxString::Format("Failed to read the secrets file %s (%s)%s",
                                 wxString::FromUTF8(platform::Secrets::DefaultPath()),
                                 wxString::FromUTF8(secrets.message()), advice),
                "Fatal Error");
    return false;
  }
  int code = core::OpenExistingDatabase(path, key);
  if (core::IsDatabaseInUse(code)) {
    ReportDatabaseInUse(path);
    return false;
  }
  if (code != 0) {
    ReportFatal(wxString::FromUTF8(core::DatabaseOpenFailureText(path, code)), "Fatal Error");
    return false;
  }
  // Nothing is written before the installation is this start's alone.
  if (!TakeInstallationLock()) {
    core::CloseDatabase();
    return false;
  }
  if (!unattended_) unattended_ = ResumesAnUnattendedRun();
  // A damaged file would be written into further and give misleading
  // errors later (a run plan that reads wrong): refused before any write.
  std::string problem;
  code = core::CheckDatabaseIntegrity(&problem);
  if (code != 0) {
    core::CloseDatabase();
    if (core::IsDatabaseInUse(code)) {
      ReportDatabaseInUse(path);
    } else {
      ReportFatal(wxString::FromUTF8(core::DatabaseCheckFailureText(path, code, problem)), "Fatal Error");
    }
    return false;
  }
  // A run stores its place after every step: a database that takes no write
  // would leave it walking the same step for ever.
  code = core::CheckDatabaseWritable();
  if (code != 0) {
    core::CloseDatabase();
    if (core::IsDatabaseInUse(code)) {
      ReportDatabaseInUse(path);
    } else {
      ReportFatal(wxString::Format("Cannot write DB file %s (%d), please check its permissions and free space",
                                   wxString::FromUTF8(path), code),
                  "Fatal Error");
    }
    return false;
  }
  return true;
}

void StandAloneApp::ReportDatabaseInUse(const std::string& path) {
  ReportFatal(wxString::Format("DB file %s is in use by another program; start the benchmark again once it has "
                               "ended",
                               wxString::FromUTF8(path)),
              "Fatal Error");
}

void StandAloneApp::ReadBenchmarkFacts() {
  company_ = core::Benchmark::GetValue("company");
  benchmark_name_ = core::Benchmark::GetValue("benchmark_name");
  core::Benchmark::SetValue("language", core::Language::GetLanguage());
  window_title_ = WindowTitle();
}

std::string StandAloneApp::WindowTitle() {
  return core::Benchmark::GetValue("company") + " " + core::Benchmark::GetValue("benchmark_name") + " " +
         core::Benchmark::GetValue("version");
}

bool StandAloneApp::TakeInstallationLock() {
  // One program or run tool at a time per installation, whoever started it
  // and with whatever HOME: a second one would drive the same run and
  // change the same machine.
  const std::string lock_path = platform::InstallationLockPath();
  const platform::Status taken = installation_lock_.TryTake(lock_path);
  if (!taken.ok()) {
    ReportFatal(wxString::FromUTF8(taken.message()), "Fatal Error");
    return false;
  }
  if (installation_lock_.held()) return true;
  // No box: the running one is in front. A script that started this one
  // still learns why it ended.
  const bool raised = platform::BringWindowToFront(WindowTitle());
  ReportRefusal(wxString::FromUTF8(platform::InstallationInUse(platform::env::BenchmarkDir()) +
                                   (raised ? "; its window was brought to the front" : "")));
  return false;
}

bool StandAloneApp::CheckMachine() {
  // Every change a run makes goes to the emulated machine: without one a
  // run would only fail minutes later, with the cause deep in the run log.
  std::string root;
  const platform::Status machine = platform::GetMachineRoot(&root);
  if (machine.ok()) return true;
  ReportRefusal(wxString::FromUTF8(machine.message() +
                                   "; set VANTREL_MACHINE to the emulated machine's folder (an installation "
                                   "made by vantrel-make-installation has its own: " +
                                   platform::JoinPath(platform::env::BenchmarkDir(), "Machine") + ")"));
  return false;
}

void StandAloneApp::InstallRunLog() {
  run_log_ = new core::DBLog;
  previous_log_ = wxLog::SetActiveTarget(run_log_);
  previous_verbose_ = wxLog::GetVerbose();
  wxLog::SetTimestamp(kLogTimestamp);
  wxLog::SetLogLevel(static_cast<wxLogLevel>(6));
  // Info-level records go through the toolkit's verbose channel.
  wxLog::SetVerbose(true);
  wxLogMessage("%s %s started", wxString::FromUTF8(benchmark_name_),
               wxString::FromUTF8(core::Benchmark::GetValue("version")));
}

void StandAloneApp::RemoveRunLog() {
  // (A target the toolkit has taken away is the toolkit's to delete.)
  if (run_log_ != nullptr && wxLog::GetActiveTarget() == run_log_) {
    wxLog::SetActiveTarget(previous_log_);
    wxLog::SetVerbose(previous_verbose_);
    // No record may reach the table once the connection is closed.
    core::CloseDatabase();
    delete run_log_;
  }
  run_log_ = nullptr;
}

void StandAloneApp::SetWorkingFolder() {
  const std::string folder = GetAppPath();
  if (folder.empty()) return;
  if (::chdir(folder.c_str()) == 0) {
    wxLogStatus("%s: Application path set to %s", kInitTag, wxString::FromUTF8(folder));
  }
}

StandAloneFrame* StandAloneApp::CreateMainWindow() {
  auto* frame = new StandAloneFrame(nullptr, wxID_ANY);
  SetTopWindow(frame);
  frame->SetTitle(wxString::FromUTF8(window_title_));
  return frame;
}

SettingsFrame* StandAloneApp::SettingsWindow() {
  if (!settings_window_) {
    settings_window_ = new SettingsFrame(nullptr, wxID_ANY);
    ui::TakeKeyboardWhenShown(settings_window_.get());
    settings_window_->LoadSettings(0);
  }
  return settings_window_.get();
}

void StandAloneApp::LoadSettings() {
  if (settings_window_) {
    settings_window_->LoadSettings(0);
  } else {
    SettingsFrame::MarkDarkMode();
  }
}

bool StandAloneApp::LookForPowerMeter() {
  if (!sys::FindPowerMeterLibrary(&power_meter_library_, &power_meter_name_, &power_meter_handle_)) {
    return false;
  }
  wxLogInfo("%s: Found Power Meter (%s) Name:%s Handle:%s", kInitTag, wxString::FromUTF8(power_meter_library_),
            wxString::FromUTF8(power_meter_name_), wxString::FromUTF8(power_meter_handle_));
  return true;
}

bool StandAloneApp::StorePowerMeter(int project_id) {
  return core::Settings::SetValue("power_meter_library", power_meter_library_, project_id) == 0 &&
         core::Settings::SetValue("power_meter_name", power_meter_name_, project_id) == 0 &&
         core::Settings::SetValue("power_meter_handle", power_meter_handle_, project_id) == 0;
}

bool StandAloneApp::FindPowerMeter(int project_id) {
  if (!LookForPowerMeter()) return false;
  core::Settings::SetValue("power_meter_library", power_meter_library_, project_id);
  core::Settings::SetValue("power_meter_name", power_meter_name_, project_id);
  core::Settings::SetValue("power_meter_handle", power_meter_handle_, project_id);
  return true;
}

void StandAloneApp::ChooseEnergyForNextRun() {
  const bool meter = LookForPowerMeter();
  std::string reason;
  const bool stored = core::WriteAllOrNone(
      [&] { return (!meter || StorePowerMeter(0)) && core::Settings::SetInt("power_test", meter ? 1 : 0) == 0; },
      &reason);
  // Not stored, the defaults stay: the energy mark and the settings window
  // read them, and say that no energy is measured.
  if (!stored) {
    wxLogError("%s: the next run's energy choice could not be stored (%s)", "StandAloneApp::ChooseEnergyForNextRun",
               wxString::FromUTF8(reason));
  }
}

bool StandAloneApp::ResumeStoredRun(const controller::PickedUpRun& run) {
  if (run.start == controller::RunStart::kFinished) {
    // The end of the run is handled on the event loop's first pass, as if
    // the controller had just ended it.
    QueueEvent(new controller::ControllerDoneEvent(run.end_stored ? controller::kRunCompleted
                                                                  : controller::kRunEndNotStored));
    return true;
  }
  // The resumed run's log rows carry its project, as the first part's did.
  if (run_log_ != nullptr) run_log_->SetContext(core::DBLog::kDefaultComponent, project_id_, 0, 0, 0);
  if (core::Settings::GetBool("power_test", project_id_)) FindPowerMeter(project_id_);
  if (!StartController()) {
    ShowError(kInitTag, "Unable to start controller");
    return false;
  }
  return true;
}

bool StandAloneApp::StartNewRun() {
  LoadSettings();
  core::Settings::SetInt("max_retry", 5);
  core::Settings::SetInt("retry_wait", 120);
  core::Settings::SetInt("iteration_count", 1);
  if (core::Settings::GetBool("no_reboot")) {
    core::Settings::SetInt("max_retry", 0);
    core::Settings::SetInt("retry_wait", 0);
  }
  if (!command_line_.Parse(argc, argv, 0)) {
    command_line_.Usage();
    return false;
  }
  CleanPrefetchCopy(platform::env::Lookup("APPDATA").value_or(""));
  // What the meter search finds decides, whatever the command line said.
  const bool meter = FindPowerMeter(0);
  // The run copies these: a start that cannot keep them runs nothing, or its
  // run would go with other choices than it was given (one given a project
  // that does not end the program waits at its window at the machine's boot).
  std::string reason;
  const bool stored = core::WriteAllOrNone(
      [&] {
        return core::Settings::SetInt("power_test", meter ? 1 : 0) == 0 &&
               core::Settings::SetValue("command_line", command_line_.GetCommandLine()) == 0 &&
               (!command_line_.IsProjectGiven() || core::Settings::SetInt("exit_application", 1) == 0);
      },
      &reason);
  if (!stored) {
    ReportFatal(wxString::Format("The start's settings could not be stored in the database (%s); nothing was run",
                                 wxString::FromUTF8(reason)),
                "Fatal Error");
    return false;
  }
  main_window_->ShowEnergyTest(0);
  if (command_line_.IsProjectGiven()) {
    // Started on the event loop's next pass, never inside start-up.
    wxCommandEvent* start = new wxCommandEvent(wxEVT_BUTTON, StandAloneFrame::kRunButtonId);
    QueueEvent(start);
  } else {
    main_window_->Show();
  }
  return true;
}

int StandAloneApp::OnRun() {
  try {
    const int loop_status = wxApp::OnRun();
    return loop_status != 0 ? loop_status : exit_status_;
  } catch (const std::exception& failure) {
    if (unattended_) {
      std::fprintf(stderr, "exception: %s\n", failure.what());
    } else {
      Prompter::Current().MessageBox(wxString::FromUTF8(failure.what()), "exception", wxOK | wxCENTRE, nullptr);
    }
  }
  return 1;
}

int StandAloneApp::OnExit() {
  wxLogMessage("%s closing", wxString::FromUTF8(core::Benchmark::GetValue("benchmark_name")));
  wxLogStatus("%s: Closing logger", "StandAloneApp::OnExit");
  if (run_log_ != nullptr) {
    run_log_->Flush();
    // No record may reach the table once the connection is closed.
    RemoveRunLog();
  } else {
    core::CloseDatabase();
  }
  controller_.reset();
  harness_.reset();
  // Only once the connection is closed may another start take the installation.
  installation_lock_.Release();
  start_timer_.reset();
  application_font_.reset();
  return wxApp::OnExit();
}

}  // namespace app
