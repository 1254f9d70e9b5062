// The application's small services and its event table.

#include <unistd.h>
#include <wx/log.h>

#include <cstdio>
#include <memory>

#include "app/app_compatibility.h"
#include "app/app_program_paths.h"
#include "app/prompter.h"
#include "app/stand_alone_app.h"
#include "app/stop_signals.h"
#include "app/windows/settings_frame.h"
#include "app/windows/stand_alone_frame.h"
#include "controller/autostart.h"
#include "controller/controller.h"
#include "controller/controller_events.h"
#include "controller/run_owner.h"
#include "core/run_log/db_log.h"
#include "core/tables/benchmark.h"
#include "core/tables/settings.h"
#include "core/tables/state.h"
#include "core/translation/language.h"
#include "harness/harness.h"
#include "protocol/status_event.h"
#include "platform/expand_path.h"
#include "platform/power_events.h"
#include "platform/registry.h"
#include "protocol/status_event.h"
#include "sysconfig/tables.h"
#include "ui/resources.h"

namespace app {
namespace {

using StateChangedFunction = void (wxEvtHandler::*)(controller::StateChangedEvent&);
using ControllerDoneFunction = void (wxEvtHandler::*)(controller::ControllerDoneEvent&);

// Gives an empty string when the system cannot name the folder, for instance because it was
// removed or its path with the closing zero needs more than the 4096 bytes here: a path of 4095
// bytes still fits.
std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(StandAloneApp, wxApp)
  EVT_BUTTON(StandAloneFrame::kExitButtonId, StandAloneApp::OnClose)
  EVT_BUTTON(StandAloneFrame::kSettingsButtonId, StandAloneApp::OnSettings)
  EVT_BUTTON(SettingsFrame::kBackButtonId, StandAloneApp::OnBackFromSettings)
  EVT_BUTTON(StandAloneFrame::kRunButtonId, StandAloneApp::OnStart)
  EVT_MENU(StandAloneFrame::kAboutCommandId, StandAloneApp::OnAbout)
  EVT_MENU(StandAloneApp::kStopCommandId, StandAloneApp::OnStop)
  EVT_MENU(StandAloneApp::kStartCommandId, StandAloneApp::OnStart)
  EVT_BUTTON(StandAloneFrame::kSubmitButtonId, StandAloneApp::UploadResults)
  EVT_BUTTON(StandAloneFrame::kViewPdfButtonId, StandAloneApp::ViewResultsPdf)
  EVT_MENU(StandAloneApp::kTrayStopCommandId, StandAloneApp::OnStop)
  wx__DECLARE_EVT1(EVT_STOP_SIGNAL, wxID_ANY, wxCommandEventHandler(StandAloneApp::OnStopSignal))
  EVT_STATUS_REPORT(StandAloneApp::OnStatus)
  wx__DECLARE_EVT1(controller::EVT_CONTROLLER_DONE, wxID_ANY,
                   wxEVENT_HANDLER_CAST(ControllerDoneFunction, StandAloneApp::OnControllerDone))
  EVT_TIMER(StandAloneApp::kStartTimerId, StandAloneApp::OnControllerStart)
  wx__DECLARE_EVT1(controller::EVT_STATE_CHANGED, 0,
                   wxEVENT_HANDLER_CAST(StateChangedFunction, StandAloneApp::OnStateChanged))
  wx__DECLARE_EVT1(platform::EVT_POWER_SUSPENDED, wxID_ANY, wxCommandEventHandler(StandAloneApp::OnPowerSuspended))
  wx__DECLARE_EVT1(platform::EVT_POWER_RESUME, wxID_ANY, wxCommandEventHandler(StandAloneApp::OnPowerResume))
wxEND_EVENT_TABLE()
    // clang-format on

    StandAloneApp::StandAloneApp() = default;

StandAloneApp::~StandAloneApp() {
  // A refused start-up leaves the run log in place (the toolkit does not
  // call OnExit then): it goes with the object.
  RemoveRunLog();
  // After a normal exit OnExit has already emptied both pointers and these resets do nothing.
  // After a refused start-up they come after the run log's removal, so what the controller logs
  // while it is destroyed finds the earlier log target back in place.
  controller_.reset();
  harness_.reset();
}

// More than a message: it resets the run state too, and does so before the box, which waits for a
// click. RefuseOverAKeptRun shows a box of its own for that reason, as the run it reports must
// stay in the database.
void StandAloneApp::ShowError(const char* tag, const wxString& message) {
  ResetRunState();
  const std::string name = core::Benchmark::GetValue("benchmark_name");
  wxLogError("%s: %s", tag, message);
  // With nobody at the screen a box would wait for ever, so standard error takes its place. The
  // log record above is written in both cases.
  if (unattended_) {
    std::fprintf(stderr, "%s: %s\n", tag, message.utf8_str().data());
    return;
  }
  Prompter::Current().MessageBox(message, wxString::Format("%s Error", wxString::FromUTF8(name)), wxOK | wxICON_ERROR,
                                 nullptr);
}

bool StandAloneApp::ResetRunState() { return controller::ResetRunState(); }

// The program's name as the starter gave it, which may be a bare name or a relative path. It is
// empty when the start passed no arguments at all.
std::string StandAloneApp::ProgramArgument() const {
  return argc > 0 ? wxString(argv[0]).utf8_string() : std::string();
}

std::string StandAloneApp::GetAppPath() {
  std::string folder = ProgramFolderFrom(ProgramArgument(), CurrentFolder());
  if (folder.empty()) {
    // Started through PATH: the system still knows where the program lies.
    const std::string running = RunningExecutablePath();
    // Cuts at the last slash: "/opt/bench/app" has it at position 10, which leaves "/opt/bench".
    if (!running.empty()) folder = running.substr(0, running.find_last_of('/'));
  }
  // An empty result is possible, and callers must expect it: SetWorkingFolder then leaves the
  // working folder as it is.
  if (folder.empty()) wxLogWarning("%s: Application path not found.", "StandAloneApp::GetAppPath");
  return folder;
}

std::string StandAloneApp::GetExecutableFullPath() {
  std::string path = ProgramFullPathFrom(ProgramArgument(), CurrentFolder());
  if (path.empty()) path = RunningExecutablePath();
  if (path.empty()) wxLogWarning("%s: Full path not found.", "StandAloneApp::GetExecutableFullPath");
  return path;
}

// OnStart writes this command as the restart entry, and OnControllerDone builds it again to hand
// it to the end of the run.
std::string StandAloneApp::RestartCommand() {
  const std::string path = GetExecutableFullPath();
  // "/opt/bench/app" gives "app". Without a slash the search returns npos, and adding 1 wraps it
  // to 0: the whole text is kept, and an empty path gives an empty name instead of an exception.
  return controller::AutostartCommand(GetAppPath(), path.substr(path.find_last_of('/') + 1));
}

bool StandAloneApp::IsCompatibilityMode() {
  platform::Registry registry;
  // A registry that cannot be opened counts as no compatibility mode, so OnInit goes on; only a
  // layer that was found makes it refuse the start.
  if (!platform::Registry::OpenDefault(&registry).ok()) return false;
  return HasCompatibilityLayer(registry, GetExecutableFullPath());
}

bool StandAloneApp::LoadFonts() {
  auto font =
      std::make_unique<wxFont>(ui::Resources::LoadTextFont(core::Language::GetLanguage(), "StandAloneApp::LoadFonts"));
  // The member holds either a usable font or null, never a font that failed to load. A failure
  // also drops the font held before; OnInit ignores the result and starts without one.
  application_font_ = font->IsOk() ? std::move(font) : nullptr;
  return application_font_ != nullptr;
}

}  // namespace app
