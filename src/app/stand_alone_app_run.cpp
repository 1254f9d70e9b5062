// Starting and ending a run.

#include <wx/log.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_error_export.h"
#include "app/app_run_rules.h"
#include "app/prompter.h"
#include "app/stand_alone_app.h"
#include "app/windows/settings_frame.h"
#include "app/windows/stand_alone_frame.h"
#include "controller/autostart.h"
#include "controller/controller.h"
#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/run_end.h"
#include "controller/run_owner.h"
#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/database/read_again.h"
#include "core/database/row_callbacks.h"
#include "core/run_log/db_log.h"
#include "core/run_state/run_state.h"
#include "core/tables/benchmark.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/settings.h"
#include "core/texts/message_codes.h"
#include "harness/harness.h"
#include "harness/harness_connection.h"
#include "harness/hud_feed.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/expand_path.h"
#include "platform/files.h"
#include "platform/machine_power.h"
#include "platform/process.h"
#include "sysconfig/tables.h"
#include "system/folders_and_text.h"
#include "ui/hud.h"

namespace app {
namespace {

constexpr const char* kStartTag = "StandAloneApp::OnStart";
constexpr const char* kDoneTag = "StandAloneApp::OnControllerDone";
constexpr const char* kReportTag = "StandAloneApp::LastProjectsReport";

void ShowAndRaise(wxWindow* window) {
  window->Show();
  window->Raise();
  window->Update();
}

// Whether the end of the run ends the program. A start at the machine's
// boot has nobody at the screen when the run was started so, and a read
// that failed cannot tell: the program then ends, with a failing exit
// status, rather than wait for a click that may never come.
struct EndChoice {
  bool exit_application = true;
  bool read = false;
};

// How a run ended, as its project and the end stored it.
wxString SayRunEnd(int project, const controller::RunEndOutcome& outcome) {
  const wxString text = wxString::FromUTF8(outcome.text);
  wxString ended = "has ended without an error";
  if (!outcome.cleared) {
    ended = wxString::Format("is kept for the next start (error %d: %s)", outcome.error_number, text);
  } else if (outcome.error_number != 0) {
    ended = wxString::Format("has ended with error %d: %s", outcome.error_number, text);
  }
  return wxString::Format("(project %d) %s", project, ended);
}

EndChoice ReadEndChoice(int project_id) {
  EndChoice choice;
  std::string value;
  const core::Settings::Found found = core::Settings::Find("exit_application", project_id, &value);
  if (found == core::Settings::Found::kValue) {
    choice.exit_application = core::TextToBool(value);
    choice.read = true;
    return choice;
  }
  const wxString failure = wxString::Format(
      "whether the run ends the program (setting exit_application of project %d) %s: the program ends with a "
      "failing exit status rather than wait for a click",
      project_id, found == core::Settings::Found::kFailed ? "could not be read" : "is not in the database");
  wxLogError("%s: %s", kDoneTag, failure);
  std::fprintf(stderr, "%s: %s\n", kDoneTag, failure.utf8_str().data());
  return choice;
}

// The workloads a new run plays, read again when the disk refused them
// once: read as none, the run would play nothing and fail at its scores.
bool ReadEnabledScenarios(std::vector<std::string>* scenarios, std::string* refused_by) {
  if (core::ReadAgainOnce([scenarios] { *scenarios = core::Scenario::GetEnabledAbbrs(); })) return true;
  *refused_by = "its workloads could not be read: " + core::DatabaseReason();
  return false;
}

}  // namespace

bool StandAloneApp::RefuseOverAKeptRun(OverAKeptRun refused) {
  core::RunState run;
  const bool read = core::RunState::Read(&run);
  if (read && run.status == core::kStatusNewRun) return false;
  // A new project would take the run state from the run the database
  // keeps, which would then never end: its end, its scores and its report
  // are the next start's to make, and that start must find the run. A
  // report made now would lack them and leave that start's report a second
  // one.
  const wxString name = wxString::FromUTF8(benchmark_name_);
  const bool report = refused == OverAKeptRun::kReport;
  wxString message;
  if (read) {
    message = wxString::Format(
        "The last run has not ended yet: it is kept for the next start of %s to end. Close %s "
        "and start it again; that start ends the run, and %s after it.",
        name, name, report ? "its report can be viewed and submitted" : "a new run can start");
  } else {
    message = wxString::Format(
        "The state of the last run could not be read from the database, so %s. Close %s and "
        "start it again.",
        report ? "no report can be made or sent now" : "no new run can start over it", name);
  }
  wxLogError("%s: %s", report ? kReportTag : kStartTag, message);
  run_kept_ = true;
  // A report is asked for by a click: somebody is at the screen.
  if (unattended_ && !report) {
    std::fprintf(stderr, "%s: no new run was started: %s\n", kStartTag, message.utf8_str().data());
    exit_status_ = kExitRefused;
    modal_dialogs_.EndAllThen([this] {
      CloseRunWindows();
      ExitMainLoop();
    });
    return true;
  }
  Prompter::Current().MessageBox(message, wxString::Format("%s Error", name), wxOK | wxICON_ERROR, nullptr);
  return true;
}

void StandAloneApp::OnStart(wxCommandEvent&) {
  // A start queued before a stop signal arrived: the program is ending.
  if (stop_signal_ != 0) return;
  if (RefuseOverAKeptRun()) return;
  if (!controller_) {
    ShowError(kStartTag, "Invalid controller object");
    return;
  }
  std::string given = command_line_.IsProjectGiven() ? command_line_.GetProject() : std::string();
  if (!command_line_.IsProjectGiven()) given = SettingsWindow()->GetProjectName().utf8_string();
  // A name that cannot name the run's files is refused before anything of
  // the run is written.
  std::string refused;
  if (!CheckProjectName(given, platform::env::BenchmarkDir(), &refused)) {
    wxLogError("%s: %s", kStartTag, wxString::FromUTF8(refused));
    Prompter::Current().MessageBox(wxString::FromUTF8(refused),
                                   wxString::Format("%s Error", wxString::FromUTF8(benchmark_name_)),
                                   wxOK | wxICON_ERROR, nullptr);
    return;
  }
  controller_->DeleteStates();
  if (main_window_ != nullptr) main_window_->SetStatusText("Collecting input...");
  bool generated = false;
  const std::string name = ChooseProjectName(given, core::Project::GetNames(), &generated);
  if (generated) {
    wxLogMessage("%s: empty project name provided, using %s instead", kStartTag, wxString::FromUTF8(name));
  }
  // The machine's next boot starts the program again, which resumes the
  // run: written first, so that no run is stored that no boot would resume.
  const std::string restart_command = RestartCommand();
  wxLogInfo("%s: setting registry entry to restart benchmark: %s", kStartTag, wxString::FromUTF8(restart_command));
  std::string refused_by;
  int id = -1;
  const bool restart_written = controller::WriteAutostart(restart_command, &refused_by);
  if (restart_written) {
    // The run is stored whole before anything else happens: refused, nothing
    // runs and the machine is not touched.
    std::vector<std::string> scenarios;
    if (ReadEnabledScenarios(&scenarios, &refused_by)) {
      id = controller::PrepareNewRun(name, scenarios, project_id_, kStartTag, &refused_by);
    }
    if (id < 0 && !controller::RemoveAutostart()) {
      wxLogError("%s: the restart entry could not be removed", kStartTag);
    }
  }
  if (id < 0) {
    const wxString message =
        restart_written
            ? wxString::Format("The run could not be stored in the database (%s): nothing was started. Check the disk "
                               "that holds the database, then start the run again.",
                               wxString::FromUTF8(refused_by))
            : wxString::Format("The restart entry could not be written in the machine's registry (%s): nothing was "
                               "started. Check the disk that holds the machine, then start the run again.",
                               wxString::FromUTF8(refused_by));
    wxLogError("%s: %s", kStartTag, message);
    if (unattended_) {
      std::fprintf(stderr, "%s: no new run was started: %s\n", kStartTag, message.utf8_str().data());
      exit_status_ = kExitRefused;
      modal_dialogs_.EndAllThen([this] {
        CloseRunWindows();
        ExitMainLoop();
      });
      return;
    }
    Prompter::Current().MessageBox(message, wxString::Format("%s Error", wxString::FromUTF8(benchmark_name_)),
                                   wxOK | wxICON_ERROR, nullptr);
    return;
  }
  project_id_ = id;
  if (run_log_ != nullptr) run_log_->SetContext(core::DBLog::kDefaultComponent, id, 0, 0, 0);

  if (StartController()) {
    wxLogStatus("%s: Controller started successfully", kStartTag);
  } else {
    ShowError(kStartTag, "Unable to start controller");
  }
}

bool StandAloneApp::StartController() {
  run_end_handled_ = false;
  run_kept_ = false;
  if (!CreateBenchmark()) return false;
  if (settings_window_ != nullptr) settings_window_->Hide();
  if (main_window_ != nullptr) {
    main_window_->Hide();
    main_window_->SetTrayRunning();
  }
  ShowProgress();
  start_timer_ = std::make_unique<wxTimer>(this, kStartTimerId);
  start_timer_->StartOnce(platform::ScaledMilliseconds(kStartDelayMs));
  return true;
}

bool StandAloneApp::CreateBenchmark() {
  static const char* const kTag = "StandAloneApp::CreateBenchmark";
  // The old harness goes with its endpoint; the controller's endpoint is
  // replaced below, so nothing keeps a link to it.
  harness_.reset();
  harness_ = std::make_unique<harness::Harness>(this);
  // The controller's end connects when the run starts; each side owns its
  // end from here on, also when connecting fails.
  controller_->SetChannel(harness::ConnectHarness(controller_.get(), harness_.get(), false).release());
  if (harness_->GetMessage() == nullptr || !harness_->GetMessage()->IsConnected()) {
    wxLogError("%s: local message subsystem failed to initialize", kTag);
    return false;
  }
  if (!controller_->Init()) {
    wxLogError("%s: failed to initialized the controller", kTag);
    return false;
  }
  return true;
}

void StandAloneApp::ShowProgress() {
  if (hud_ == nullptr) return;
  harness::ShowRunStart(hud_, wxString::FromUTF8(core::Project::GetName(core::RunState::Load().project_id)));
}

void StandAloneApp::OnControllerStart(wxTimerEvent&) {
  static const char* const kTag = "StandAloneApp::OnControllerStart";
  if (controller_ && controller_->Run()) {
    wxLogStatus("%s: Controller started successfully", kTag);
  } else {
    wxLogError("%s: Failed to start the controller", kTag);
    if (hud_ != nullptr) hud_->SlideOut();
    if (main_window_ != nullptr) {
      main_window_->SetTrayIdle();
      ShowAndRaise(main_window_);
    }
    ShowError(kTag, "Unable to start controller");
  }
  start_timer_.reset();
}

void StandAloneApp::CloseRunWindows() {
  // Closing with force destroys them on the next idle pass: forget them now.
  if (main_window_ != nullptr) main_window_->Close(true);
  if (hud_ != nullptr) hud_->Close(true);
  main_window_ = nullptr;
  hud_ = nullptr;
}

void StandAloneApp::OnControllerDone(controller::ControllerDoneEvent& event) {
  run_end_handled_ = true;
  const std::string batch = platform::ExpandPath("%BENCHMARK_DIR%/Automation") + "/ProcessResults.bat";
  if (platform::IsRegularFile(batch)) {
    platform::RunOptions options;
    options.capture_output = false;
    platform::RunResult result;
    platform::RunCommand(platform::ResolveBatchFile({batch}), options, &result);
    wxLogError("%s: ProcessResults.bat exited with %d exit code", kDoneTag, result.exit_status);
  }
  const int project = core::RunState::Load().project_id;
  // A start given a project goes on with it once the run it found has
  // ended: how that run was to end the program no longer counts. A stop
  // signal ends the program all the same.
  const bool given_project_next = given_project_waits_ && stop_signal_ == 0;
  if (!given_project_next) SayGivenProjectNotRun();
  given_project_waits_ = false;
  const EndChoice choice = given_project_next ? EndChoice{false, true} : ReadEndChoice(project_id_);
  const bool exit_application = choice.exit_application;
  const bool shutdown = !given_project_next && core::Settings::GetBool("shutdown", project_id_);
  // A run whose end the database did not keep stays as the database holds
  // it, for the next start to end (the machine put back all the same); any
  // other is cleared first, as what the clearing gives up is recorded on the
  // project: the outcome below is what the end stored.
  const bool end_stored = event.GetResult() != controller::kRunEndNotStored;
  const controller::RunEndOutcome outcome = controller::EndRunAndReadOutcome(project, end_stored, RestartCommand());
  run_kept_ = !outcome.cleared;
  const int error_number = outcome.error_number;
  const wxString error_text = wxString::FromUTF8(outcome.text);
  if (error_number > 0) {
    wxLogInfo("%s: Error(%d) Dumping Error Logs", kDoneTag, error_number);
    DumpErrorLogs(project);
  }
  if (given_project_next) {
    StartTheGivenProjectAfter(project, outcome);
    return;
  }

  // A run stopped by a signal ends the program as a "-p" run does. Its
  // windows close once no dialog's loop runs above them.
  if (exit_application || stop_signal_ != 0) {
    wxLogInfo("%s: Exit Application", kDoneTag);
    // The exit status tells the script that started the run how it ended
    // (a signal that came once the run had completed changes nothing).
    exit_status_ = error_number != 0 || !choice.read ? kExitRunFailed : kExitNormal;
    // Nobody may be at the screen to read the result window: standard
    // error says the same.
    if (error_number > 0 || !outcome.cleared) {
      std::fprintf(stderr, "%s: the run %s\n", kDoneTag, SayRunEnd(project, outcome).utf8_str().data());
    }
    if (error_number > 0) ShowResult(error_number, error_text);
    modal_dialogs_.EndAllThen([this] {
      CloseRunWindows();
      ExitMainLoop();
    });
    return;
  }
  if (shutdown) {
    wxLogInfo("%s: Shutdown the system", kDoneTag);
    modal_dialogs_.EndAllThen([this] {
      CloseRunWindows();
      // The emulated machine powers off; the host is never touched. The
      // call returns only when the power journal cannot be written.
      platform::RequestPowerOff("end of the run");
      wxLogError("%s: Unable to shutdown the system", kDoneTag);
      ExitMainLoop();
    });
    return;
  }

  if (hud_ != nullptr) hud_->SlideOut();
  if (main_window_ != nullptr) {
    main_window_->DeleteTaskbar();
    main_window_->Destroy();
  }
  if (outcome.cleared) ChooseEnergyForNextRun();
  ReadBenchmarkFacts();
  main_window_ = CreateMainWindow();
  main_window_->SetTrayIdle();
  // The mark tells what the Run button does next, as the settings window
  // does: the next run's choice, not the finished project's.
  main_window_->ShowEnergyTest(0);
  ShowAndRaise(main_window_);
  LoadSettings();
  ShowResult(error_number, error_text);
}

void StandAloneApp::StartTheGivenProjectAfter(int project, const controller::RunEndOutcome& outcome) {
  const wxString said = "the run the database held " + SayRunEnd(project, outcome);
  std::fprintf(stderr, "%s: %s\n", kDoneTag, said.utf8_str().data());
  wxLogMessage("%s: %s", kDoneTag, said);
  // Kept again: the given project is refused as Run refuses it, on
  // standard error, and the program ends.
  if (!outcome.cleared && RefuseOverAKeptRun()) return;
  // As on a start that found no run, the new project takes its settings
  // from the global rows.
  project_id_ = 0;
  if (StartNewRun()) return;
  exit_status_ = kExitRefused;
  modal_dialogs_.EndAllThen([this] {
    CloseRunWindows();
    ExitMainLoop();
  });
}

void StandAloneApp::DumpErrorLogs(int project_id) {
  const std::string folder =
      ErrorExportFolder(sys::GetDesktopDirectory(), core::Benchmark::GetValue("benchmark_name_ns"), project_id,
                        core::Project::GetName(project_id));
  ExportProjectErrors(project_id, folder);
}

void StandAloneApp::ShowResult(int error_number, const wxString& error_text) {
  if (result_dialog_) result_dialog_->Destroy();
  result_dialog_ = nullptr;
  const bool failed = error_number != 0;
  const wxColour colour = failed ? wxColour(241, 40, 40) : wxColour(4, 174, 46);
  const wxString status = failed ? "Failed" : "Completed";
  const wxString name = wxString::FromUTF8(core::Benchmark::GetValue("benchmark_name"));
  CustomDialog* dialog = new CustomDialog(this, name, "", true);
  result_dialog_ = dialog;
  dialog->SetButtonLabel("Ok");
  dialog->SetMessageColour(wxColour(241, 40, 40));
  dialog->SetStatusColour(colour);
  dialog->SetMessage(error_text);
  dialog->SetTitleText(name + " ");
  dialog->SetStatusText(status);
  dialog->ShowButton(true);
  if (!dialog->IsShown()) dialog->Show();
  dialog->Update();
}

void StandAloneApp::OnStop(wxCommandEvent&) {
  // A stop in the delay before the run starts: the run never starts.
  start_timer_.reset();
  if (controller_) controller_->Abort();
  if (hud_ != nullptr) hud_->SlideOut();
  if (settings_window_ != nullptr) settings_window_->Hide();
  if (main_window_ != nullptr) main_window_->SetTrayIdle();
}

void StandAloneApp::OnStopSignal(wxCommandEvent& event) {
  stop_signal_ = event.GetInt();
  wxLogWarning("%s: stop asked by signal %d", "StandAloneApp::OnStopSignal", stop_signal_);
  const int state = controller_ ? controller_->GetStateId() : 0;
  if (state != 0 && state != controller::kDoneStateId) {
    // A run is going: it ends as the tray's Stop ends it (a retry dialog
    // the run shows ends with it), and its end (OnControllerDone) ends the
    // program. Any other dialog would hold that end up.
    wxCommandEvent stop(wxEVT_MENU, kTrayStopCommandId);
    OnStop(stop);
    modal_dialogs_.EndAll();
    return;
  }
  // A run's end that is already on its way ends the program when handled.
  if (!run_end_handled_ && core::RunState::Load().status == core::kStatusCompleted) {
    modal_dialogs_.EndAll();
    return;
  }
  SayGivenProjectNotRun();
  exit_status_ = kExitRefused;
  // The windows close only once no dialog's loop runs above them.
  modal_dialogs_.EndAllThen([this] { CloseForStopSignal(); });
}

void StandAloneApp::SayGivenProjectNotRun() {
  if (!given_project_waits_) return;
  given_project_waits_ = false;
  std::fprintf(stderr, "%s: the project named on the command line was not run: the program was asked to stop\n",
               kDoneTag);
}

void StandAloneApp::CloseForStopSignal() {
  wxCommandEvent close(wxEVT_BUTTON, StandAloneFrame::kExitButtonId);
  OnClose(close);
  ExitMainLoop();
}

}  // namespace app
