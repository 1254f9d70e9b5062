#pragma once
// The program's application object. It starts the program (the checks
// before anything is shown, the database, the controller and the windows,
// and the branch by the stored run status: a new run, a finished run, or a
// run to resume after a reboot), starts and ends runs, receives the
// windows' clicks that they do not handle themselves, the controller's
// events and the run's start timer, and shuts the program down.
//
// The files beside this one hold its parts by role: start-up and shut-down
// (stand_alone_app_startup.cpp), its small services
// (stand_alone_app_services.cpp), a run's start and end
// (stand_alone_app_run.cpp) and the event handlers
// (stand_alone_app_handlers.cpp).
//
// Everything runs on the GUI thread. Tests may make one that is not the
// toolkit's application instance: it posts its own events to itself, and
// the controller reports to it.

#include <wx/app.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>
#include <string>

#include "app/app_prefetch_cleanup.h"
#include "app/command_line_options.h"
#include "app/modal_dialogs.h"
#include "app/upload/results_upload.h"
#include "app/widgets/custom_dialog.h"
#include "app/windows/settings_frame.h"
#include "app/windows/stand_alone_frame.h"
#include "platform/instance_lock.h"
#include "ui/hud.h"

namespace controller {
struct PickedUpRun;
struct RunEndOutcome;
class Controller;
class StateChangedEvent;
class ControllerDoneEvent;
}  // namespace controller
namespace harness {
class Harness;
}  // namespace harness
namespace protocol {
class StatusEvent;
}  // namespace protocol
namespace core {
class DBLog;
}  // namespace core

namespace app {

class StandAloneApp : public wxApp {
 public:
  // Commands no window of the program raises itself: the tray menu's stop
  // (id 0), and stop and start as commands of their own.
  static constexpr int kTrayStopCommandId = 0;
  static constexpr int kStopCommandId = 5017;
  static constexpr int kStartCommandId = 5018;
  // The one-shot timer between preparing a run and starting the controller.
  static constexpr int kStartTimerId = 6001;
  static constexpr int kStartDelayMs = 3000;

  // The traverser of the prefetch clean-up (see app_prefetch_cleanup.h).
  using wxFileList = PrefetchFileList;

  StandAloneApp();
  ~StandAloneApp() override;

  // Starts the toolkit without its OpenGL probe (see the definition).
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;

  // Resets the run state, logs "<tag>: <message>" as an error and shows the
  // error box titled "<benchmark name> Error". Returns after the box. An
  // unattended run (a project named on the command line) has nobody to
  // click it: the text goes to stderr instead of a box.
  void ShowError(const char* tag, const wxString& message);
  // The autostart value goes; the run state, the global settings and the
  // configuration items' status return to their defaults. False when the
  // run is kept for the next start (controller::ResetRunState).
  bool ResetRunState();
  // The running program's folder and full path; empty when not found.
  std::string GetAppPath();
  std::string GetExecutableFullPath();
  // The machine's restart value's command: this program, with no arguments.
  std::string RestartCommand();
  bool IsCompatibilityMode();
  bool LoadFonts();

  // A run's start and end.
  void OnStart(wxCommandEvent& event);
  // What a run the database keeps for the next start refuses: a new run
  // (Run), or a report of the last project (View PDF, Submit Results),
  // which would be made without the end that run has still to store.
  enum class OverAKeptRun { kNewRun, kReport };
  // True, with a box (on standard error for an unattended start, which
  // then ends the program) saying how to go on, when the database holds a
  // run that has not ended, or its run state cannot be read.
  bool RefuseOverAKeptRun(OverAKeptRun refused = OverAKeptRun::kNewRun);
  bool StartController();
  bool CreateBenchmark();
  void ShowProgress();
  void OnControllerStart(wxTimerEvent& event);
  void OnControllerDone(controller::ControllerDoneEvent& event);
  void DumpErrorLogs(int project_id);
  void ShowResult(int error_number, const wxString& error_text);
  void OnStop(wxCommandEvent& event);
  // SIGTERM, SIGINT or SIGHUP (stop_signals.h): the tray's Stop for a run
  // that is going, and the end of the program once the run has ended; with
  // no run, the program closes. Open modal dialogs end first (ModalDialogs),
  // and none is shown afterwards.
  void OnStopSignal(wxCommandEvent& event);

  // The event handlers.
  void OnSettings(wxCommandEvent& event);
  void OnBackFromSettings(wxCommandEvent& event);
  void OnClose(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void ViewResultsPdf(wxCommandEvent& event);
  void UploadResults(wxCommandEvent& event);
  void ShowUploadFailure(const wxString& text);
  void OnStateChanged(controller::StateChangedEvent& event);
  void OnStatus(protocol::StatusEvent& event);
  void OnPowerSuspended(wxCommandEvent& event);
  void OnPowerResume(wxCommandEvent& event);

  // For tests and the program's own checks.
  controller::Controller* GetController() const { return controller_.get(); }
  harness::Harness* GetHarness() const { return harness_.get(); }
  ui::HUD* GetHud() const { return hud_.get(); }
  StandAloneFrame* GetMainWindow() const { return main_window_.get(); }
  SettingsFrame* GetSettingsWindow() const { return settings_window_.get(); }
  CustomDialog* GetResultDialog() const { return result_dialog_.get(); }
  wxTimer* GetStartTimer() const { return start_timer_.get(); }
  const wxFont* GetApplicationFont() const { return application_font_.get(); }
  int GetProjectId() const { return project_id_; }
  // What OnRun answers after the main loop: kExitRunFailed once a run that
  // ends the program ended with an error on its project (a run stopped by a
  // signal has 2012), kExitRefused when a signal ended the program without
  // a run, else kExitNormal.
  int GetExitStatus() const { return exit_status_; }
  const std::string& GetWindowTitle() const { return window_title_; }

 private:
  // A start-up error: said as ReportRefusal says it, then a box titled
  // `title`, unless the run is unattended. While this installation's
  // restart value is there (the start may be the machine's boot, with
  // nobody at the screen), the box counts down and closes by itself.
  void ReportFatal(const wxString& message, const wxString& title);
  // A start-up error said without a box to wait on: "Vantrel25: <message>"
  // on stderr, and into the run log once it is there.
  void ReportRefusal(const wxString& message);
  void ReportDatabaseInUse(const std::string& path);
  // Start-up, in its steps.
  // The variables the start was given (BENCHMARK_DIR, APPDATA).
  bool CheckEnvironment();
  bool CheckInstallation();
  void ReadBenchmarkFacts();
  // "<company> <benchmark name> <version>", read from the database.
  static std::string WindowTitle();
  // The installation's lock (platform/instance_lock.h), held until exit.
  bool TakeInstallationLock();
  void InstallRunLog();
  // The emulated machine (VANTREL_MACHINE) is there to run on; checked with
  // the environment, before the database is opened.
  bool CheckMachine();
  // Puts the log target and verbosity the run log replaced back.
  void RemoveRunLog();
  void SetWorkingFolder();
  // A run the database holds (picked up by the run's owner): its end is
  // handled, or it goes on.
  bool ResumeStoredRun(const controller::PickedUpRun& run);
  bool StartNewRun();
  // After the end of the run a start given a project found in the database
  // (`outcome`, of `project`): the given project starts as on a start that
  // found no run; a run kept again refuses it, on standard error.
  void StartTheGivenProjectAfter(int project, const controller::RunEndOutcome& outcome);
  // Looks for the meter; when found, writes its three settings for the
  // project (0: the global rows). True when found.
  bool FindPowerMeter(int project_id);
  // Looks for the meter into the three members, logging one found.
  bool LookForPowerMeter();
  // The meter found, into the settings of the project (0: the global
  // rows); false at the first write refused.
  bool StorePowerMeter(int project_id);
  // The end of a run put the next run's settings back to their defaults,
  // which measure no energy: the next run measures it as a fresh start's
  // does, when a meter is found, all of it stored or none.
  void ChooseEnergyForNextRun();
  // The machine's power broadcasts become the two power events.
  void ListenToPowerBroadcasts();
  // The main window, built (hidden) with its title.
  StandAloneFrame* CreateMainWindow();
  // The settings window; built hidden, showing the stored settings, when
  // first asked for (shown, or a run's start reads its project name).
  SettingsFrame* SettingsWindow();
  // The settings window shows the stored settings again; without one, what
  // that stores (the dark-mode item) is stored alone. The meter search it
  // would make feeds only the window.
  void LoadSettings();
  // The end of a run that exits: the main window and the HUD close.
  void CloseRunWindows();
  // The program closes at a stop signal that found no run.
  // Says on standard error that the project named on the command line,
  // waiting for the run the database held to end, was not run.
  void SayGivenProjectNotRun();
  void CloseForStopSignal();
  // The first argument the program was started with.
  std::string ProgramArgument() const;

  std::string company_;
  std::string benchmark_name_;
  std::string window_title_;
  platform::InstanceLock installation_lock_;
  CommandLineOptions command_line_;
  ResultsUpload upload_;
  std::unique_ptr<controller::Controller> controller_;
  std::unique_ptr<harness::Harness> harness_;
  // The windows are the toolkit's; a window destroyed by the toolkit (a
  // child of a destroyed parent, a closed window) reads as null here.
  wxWeakRef<StandAloneFrame> main_window_;
  wxWeakRef<SettingsFrame> settings_window_;
  wxWeakRef<ui::HUD> hud_;
  std::unique_ptr<wxTimer> start_timer_;
  std::unique_ptr<wxFont> application_font_;
  // Owned by the toolkit's log once installed; removed and deleted at exit.
  core::DBLog* run_log_ = nullptr;
  // The log target the run log replaced; back in place when it goes.
  wxLog* previous_log_ = nullptr;
  bool previous_verbose_ = false;
  int project_id_ = 0;
  int exit_status_ = kExitNormal;
  // A project named on the command line, or a start that carries on a run
  // begun so: nobody waits at the screen.
  bool unattended_ = false;
  // This start was given a project but found a run in the database: that
  // run ends first, then the given project runs (StartTheGivenProjectAfter).
  bool given_project_waits_ = false;
  // The signal that asked the program to stop; 0 for none.
  int stop_signal_ = 0;
  // The last run's end has been handled (OnControllerDone); false again
  // once a run starts. A completed run before it: its end is on its way.
  bool run_end_handled_ = false;
  // The last run's end did not clear the run (not stored, or not cleared),
  // or Run found a run kept: the run stays for the next start, and neither
  // Run nor closing the program may clear it.
  bool run_kept_ = false;
  ModalDialogs modal_dialogs_{this};
  std::string power_meter_library_;
  std::string power_meter_name_;
  std::string power_meter_handle_;
  // The dialog destroys itself when the user closes it.
  wxWeakRef<CustomDialog> result_dialog_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace app
