// A run's start and end as the application object does them, and its
// handlers: the project prepared from the command line, the restart entry
// written and removed, the result dialog, the error export (read back
// against the sqlcipher shell), the latest report opened through the
// prompter, and the heads-up display fed from status events.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app_fixture.h"
#include "app/stop_signals.h"
#include "controller/autostart.h"
#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "core/run_state/run_state.h"
#include "core/tables/errors.h"
#include "core/tables/project.h"
#include "core/texts/message_codes.h"
#include "core/xml/xml2_document.h"
#include "harness/event_loop.h"
#include "harness/power_broadcast.h"
#include "platform/files.h"
#include "platform/process.h"
#include "protocol/status_event.h"
#include "support/immutable_path.h"
#include "support/process.h"
#include "ui/hud.h"

namespace app_test {
namespace {

using testing_support::ReadTextFile;
using testing_support::RunProcess;
using testing_support::WriteTextFile;

class AppRunTest : public AppFixture {
 protected:
  // The run state names the project, as a run does.
  static void SaveProjectId(int id) {
    core::RunState run;
    run.project_id = id;
    ASSERT_EQ(0, run.Save({core::RunState::Key::kProjectId}));
  }
  std::string Desktop() const { return installation_->dir() + "/Home/Desktop"; }
  std::string BitmapText(int width, int height) {
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), 40, 200, 40);
    core::Xml2Document document;
    EXPECT_TRUE(document.FromImage(picture, false));
    return document.ToString(false);
  }
  // A finished project of this process's connection with `errors` rows.
  int FailedProject(const std::string& name) {
    const int id = core::CreateProject(name, 1, "PR", false, false);
    core::Project::SetError(id, 1012, "the workload \"failed\", badly");
    SaveProjectId(id);
    Query("INSERT INTO errors (project_id, scenario_id, iteration, retry_count, timestamp, error_number, "
          "error_message) VALUES (" +
          std::to_string(id) + ", 1, 1, 0, '2025-01-01 10:00:02', 1012, 'first, with a comma'), (" +
          std::to_string(id) + ", 1, 1, 1, '2025-01-01 10:00:01', 1012, 'second'), (" + std::to_string(id) +
          ", 1, 2, 0, '2025-01-01 10:00:03', 1003, 'third');");
    EXPECT_EQ(0, core::Errors::SetScreenshotText(id, 1, 1, 0, BitmapText(4, 3)));
    EXPECT_EQ(0, core::Errors::SetScreenshotText(id, 1, 2, 0, BitmapText(6, 2)));
    return id;
  }
};

TEST_F(AppRunTest, ACommandLineProjectIsPreparedAndItsRestartEntryWritten) {
  ASSERT_TRUE(Start({"-p", " My Demo  Project ", "-i", "3"}));
  // The queued start runs on the event loop's next pass.
  ASSERT_TRUE(harness_test::RunUntil([this] { return app_->GetStartTimer() != nullptr; }));
  EXPECT_TRUE(prompter_.boxes.empty());
  const int id = app_->GetProjectId();
  ASSERT_GT(id, 0);
  EXPECT_EQ("MyDemoProject|3|PR,CR,RE|0\n",
            Query("SELECT name, iterations, scenario_list, error_number FROM project WHERE id = " + std::to_string(id) +
                  ";"));
  // The conditioning pass and three iterations of the scenarios' scripts.
  const int scripts = std::stoi(Query("SELECT count(*) FROM scenario_script WHERE scenario_id IN (1, 2, 3);"));
  ASSERT_GT(scripts, 0);
  EXPECT_EQ(std::to_string(4 * scripts) + "\n",
            Query("SELECT value FROM settings WHERE name = 'total_scripts' AND project_id = " + std::to_string(id) +
                  ";"));
  EXPECT_EQ(Query("SELECT count(*) FROM settings WHERE project_id IS NULL;"),
            Query("SELECT count(*) FROM settings WHERE project_id = " + std::to_string(id) + ";"));
  EXPECT_EQ(std::to_string(id) + "|unknown|0|0|1\n",
            Query("SELECT group_concat(value, '|') FROM (SELECT value FROM state WHERE key IN ('project_id', "
                  "'status', 'current_iteration', 'script_count', 'first_run') ORDER BY CASE key WHEN 'project_id' "
                  "THEN 1 WHEN 'status' THEN 2 WHEN 'current_iteration' THEN 3 WHEN 'script_count' THEN 4 ELSE 5 "
                  "END);"));
  // The machine's next boot starts this program again, as one argument.
  const std::string entry = controller::ReadAutostart();
  EXPECT_EQ(std::vector<std::string>{testing_support::BinDir() + "/Vantrel25"}, platform::SplitCommandLine(entry));
  EXPECT_TRUE(app_->GetHud()->IsShown());
  EXPECT_FALSE(app_->GetMainWindow()->IsShown());

  // Closing through the exit button removes it again and resets the run.
  wxCommandEvent close(wxEVT_BUTTON);
  app_->OnClose(close);
  EXPECT_EQ("", controller::ReadAutostart());
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
}

// The settings window's name follows the command line's rule: a name the
// run's file names cannot hold is refused at the run's start with a box,
// before anything of the run is written.
TEST_F(AppRunTest, ARunStartRefusesANameTheFileNamesCannotHold) {
  ASSERT_TRUE(Start());
  // The name is typed in the settings window, built when first opened.
  wxCommandEvent open(wxEVT_BUTTON);
  app_->OnSettings(open);
  ASSERT_NE(nullptr, app_->GetSettingsWindow());
  wxTextCtrl* field = nullptr;
  for (wxWindow* child : app_->GetSettingsWindow()->GetChildren().front()->GetChildren()) {
    auto* text = dynamic_cast<wxTextCtrl*>(child);
    if (text != nullptr && text->GetId() != app::SettingsFrame::kIterationsFieldId && text->IsEditable()) field = text;
  }
  ASSERT_NE(nullptr, field);
  struct Case {
    wxString typed;
    const char* reason;
  } cases[] = {
      {"<?>", "leaves nothing for a file name"},
      {"\"*\"", "leaves nothing for a file name"},
      {"two\tparts", "holds a control character"},
  };
  const std::string state = "SELECT count(*) FROM project; SELECT group_concat(key || '=' || value) FROM state;";
  const std::string before = Query(state);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.utf8_string());
    field->ChangeValue(c.typed);
    ASSERT_EQ(c.typed, app_->GetSettingsWindow()->GetProjectName());
    prompter_.boxes.clear();
    wxCommandEvent start(wxEVT_BUTTON, app::StandAloneFrame::kRunButtonId);
    app_->OnStart(start);
    ASSERT_EQ(1u, prompter_.boxes.size());
    EXPECT_NE(std::string::npos, prompter_.boxes[0].message.find(c.reason)) << prompter_.boxes[0].message;
    EXPECT_EQ("Vantrel 25 Error", prompter_.boxes[0].caption);
    EXPECT_EQ(nullptr, app_->GetStartTimer());
    EXPECT_EQ(before, Query(state));
    EXPECT_EQ("", controller::ReadAutostart());
  }
}

TEST_F(AppRunTest, TheEndOfAFailedRunShowsItAndExportsItsErrors) {
  ASSERT_TRUE(Start());
  const int id = FailedProject("Bad/../..Name");
  ASSERT_TRUE(controller::WriteAutostart("\"/x/Vantrel25\""));
  const std::string logs = Desktop() + "/Results/Vantrel25/Logs";
  ASSERT_TRUE(platform::MakeDirectories(logs + "/Bad....Name").ok());
  WriteTextFile(logs + "/Bad....Name/error001.png", "kept");

  controller::ControllerDoneEvent done(controller::kRunCompleted);
  app_->OnControllerDone(done);
  ASSERT_NE(nullptr, app_->GetResultDialog());
  EXPECT_EQ("Failed", app_->GetResultDialog()->StatusWord()->GetLabel());
  EXPECT_EQ("the workload \"failed\", badly", app_->GetResultDialog()->MessageLine()->GetLabel());
  EXPECT_TRUE(app_->GetMainWindow()->IsShown());
  EXPECT_EQ("", controller::ReadAutostart());
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));

  // The name's forbidden characters are dropped: the export stays below "Logs".
  const std::string folder = logs + "/Bad....Name";
  const std::string csv = ReadTextFile(folder + "/errors.csv");
  testing_support::ProcessResult shell =
      installation_->Sqlcipher(".mode csv\n.headers on\n.nullvalue NULL\nSELECT * FROM errors WHERE project_id = " +
                               std::to_string(id) + " ORDER BY timestamp;");
  ASSERT_EQ(0, shell.exit_code) << shell.errors;
  WriteTextFile(folder + "/shell.csv", shell.output);
  const char* compare = R"(
import csv, sys
ours = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
shell = list(csv.reader(open(sys.argv[2], newline='', encoding='utf-8')))
shot = ours[0].index('screenshot')
strip = lambda rows: [[c for i, c in enumerate(r) if i != shot] for r in rows]
if strip(ours) != strip(shell): sys.exit('differ: %r %r' % (strip(ours), strip(shell)))
print(' '.join(r[shot] for r in ours[1:]))
)";
  testing_support::ProcessResult compared = RunProcess({"python3", "-c", compare, folder + "/errors.csv",
                                                         folder + "/shell.csv"});
  EXPECT_EQ(0, compared.exit_code) << compared.errors << csv;
  // In time order: the second row (no picture), the first, the third; the
  // pictures numbered after the one already there.
  EXPECT_EQ("NULL error002.png error003.png\n", compared.output);
  EXPECT_EQ("kept", ReadTextFile(folder + "/error001.png"));

  // A second export overwrites the file and numbers its pictures on.
  app_->DumpErrorLogs(id);
  EXPECT_EQ(0, RunProcess({"python3", "-c", compare, folder + "/errors.csv", folder + "/shell.csv"}).exit_code);
  EXPECT_EQ("NULL error004.png error005.png\n",
            RunProcess({"python3", "-c", compare, folder + "/errors.csv", folder + "/shell.csv"}).output);
  EXPECT_NE(std::string::npos, RunProcess({"file", "-b", folder + "/error005.png"}).output.find("PNG image data, 6 x 2"));
  EXPECT_FALSE(platform::IsRegularFile(Desktop() + "/Results/errors.csv"));
}

// A run that ends the program (a "-p" run) leaves in the exit status
// whether its project ended with an error; the program's main loop answers it.
TEST_F(AppRunTest, TheEndOfARunThatExitsSetsTheExitStatus) {
  struct Case {
    int error;
    int status;
  } cases[] = {{0, app::kExitNormal}, {1012, app::kExitRunFailed}, {2012, app::kExitRunFailed},
               {-1, app::kExitRunFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Reinstall();
    ASSERT_TRUE(Start());
    EXPECT_EQ(app::kExitNormal, app_->GetExitStatus());
    const int id = core::CreateProject("Scripted", 1, "CMP", false, false);
    if (c.error != 0) core::Project::SetError(id, c.error, "failed");
    core::RunState run;
    run.project_id = id;
    ASSERT_EQ(0, run.Save({core::RunState::Key::kProjectId}));
    Query("UPDATE settings SET value = '1' WHERE project_id IS NULL AND name = 'exit_application';");
    controller::ControllerDoneEvent done(controller::kRunCompleted);
    app_->OnControllerDone(done);
    EXPECT_EQ(c.status, app_->GetExitStatus());
    EXPECT_EQ(c.error > 0, app_->GetResultDialog() != nullptr);  // the dialog only for a positive error
  }
}

// The end shows and answers what it recorded, read after the run is
// cleared: the registry keeps the restart value at the end of a run without
// an error (its hive immutable, as on a read-only disk), so the end gives
// the value up with 1033. The result window says "Failed" with the
// project's text, and a run that ends the program exits with its failure.
TEST_F(AppRunTest, AGiveUpAtTheEndIsWhatTheEndShowsAndAnswers) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make the registry's hive refuse its replacement";
  struct Case {
    const char* name;
    bool exits;
    int status;
  } cases[] = {{"main window", false, app::kExitNormal}, {"ends the program", true, app::kExitRunFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    ASSERT_TRUE(Start());
    const int id = core::CreateProject("Held", 1, "CMP", false, false);
    SaveProjectId(id);
    if (c.exits) Query("UPDATE settings SET value = '1' WHERE project_id IS NULL AND name = 'exit_application';");
    ASSERT_TRUE(controller::WriteAutostart("\"/x/Vantrel25\""));
    testing_support::Immutable frozen(installation_->machine_root() + "/registry/HKEY_LOCAL_MACHINE.reg");
    ASSERT_TRUE(frozen.made());
    controller::ControllerDoneEvent done(controller::kRunCompleted);
    app_->OnControllerDone(done);
    const std::string recorded = core::Project::GetErrorMessage(id);
    EXPECT_EQ(core::status::kSystemConfigRestoreFailed, core::Project::GetErrorNumber(id));
    EXPECT_NE(std::string::npos, recorded.find("the autostart value StartVantrel")) << recorded;
    ASSERT_NE(nullptr, app_->GetResultDialog());
    EXPECT_EQ("Failed", app_->GetResultDialog()->StatusWord()->GetLabel());
    // The line wraps the text to the window's width.
    wxString shown = app_->GetResultDialog()->MessageLine()->GetLabel();
    shown.Replace("\n", " ");
    EXPECT_EQ(recorded, shown.utf8_string());
    EXPECT_EQ(c.status, app_->GetExitStatus());
  }
}

// A stop in the delay between the start and the run's start (the tray's
// Stop, or a stop signal taken the same way): the start timer ends with it,
// the run never starts, and the result says the user cancelled it.
TEST_F(AppRunTest, AStopBeforeTheRunStartsCancelsItThere) {
  struct Case {
    const char* name;
    std::function<void(app::StandAloneApp&)> stop;
  } cases[] = {
      {"the tray's stop",
       [](app::StandAloneApp& app) {
         wxCommandEvent stop(wxEVT_MENU, app::StandAloneApp::kTrayStopCommandId);
         app.OnStop(stop);
       }},
      {"a stop signal",
       [](app::StandAloneApp& app) {
         wxCommandEvent stop(app::EVT_STOP_SIGNAL);
         stop.SetInt(SIGTERM);
         app.OnStopSignal(stop);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    ASSERT_TRUE(Start());
    wxCommandEvent start(wxEVT_BUTTON, app::StandAloneFrame::kRunButtonId);
    app_->OnStart(start);
    ASSERT_NE(nullptr, app_->GetStartTimer());
    ASSERT_NE("", controller::ReadAutostart());
    c.stop(*app_);
    EXPECT_EQ(nullptr, app_->GetStartTimer());
    ASSERT_TRUE(harness_test::RunUntil([this] { return app_->GetResultDialog() != nullptr; }));
    EXPECT_EQ("Failed", app_->GetResultDialog()->StatusWord()->GetLabel());
    EXPECT_EQ("The benchmark run was cancelled by the user", app_->GetResultDialog()->MessageLine()->GetLabel());
    // No "Unable to start controller" box: the run was never started.
    EXPECT_TRUE(prompter_.boxes.empty());
    EXPECT_EQ("", controller::ReadAutostart());
    EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  }
}

// A stop signal with no run going closes the program, non-zero: its windows
// are gone once the toolkit's idle pass has destroyed them. (The exit of a
// real process is judged in display/app_stop_signal_test.cpp.)
TEST_F(AppRunTest, AStopSignalWithoutARunClosesTheProgram) {
  ASSERT_TRUE(Start());
  ASSERT_NE(nullptr, app_->GetMainWindow());
  ASSERT_NE(nullptr, app_->GetHud());
  wxCommandEvent stop(app::EVT_STOP_SIGNAL);
  stop.SetInt(SIGINT);
  app_->OnStopSignal(stop);
  EXPECT_EQ(app::kExitRefused, app_->GetExitStatus());
  EXPECT_TRUE(harness_test::RunUntil([this] {
    wxTheApp->ProcessIdle();
    return app_->GetMainWindow() == nullptr && app_->GetHud() == nullptr;
  }));
  EXPECT_EQ(nullptr, app_->GetStartTimer());
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
}

// A signal that comes once the run has completed, its end still to be
// handled, changes nothing of that end: the program ends with the run's own
// status (0 without an error, 2 with one), not as a refused start.
TEST_F(AppRunTest, ASignalAsTheRunCompletesLeavesTheRunsOwnExitStatus) {
  struct Case {
    int error;
    int status;
  } cases[] = {{0, app::kExitNormal}, {1012, app::kExitRunFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Reinstall();
    ASSERT_TRUE(Start());
    const int id = core::CreateProject("Finished", 1, "PR", false, false);
    if (c.error != 0) core::Project::SetError(id, c.error, "failed");
    SaveProjectId(id);
    core::RunState::SaveStatus(core::kStatusCompleted);
    wxCommandEvent stop(app::EVT_STOP_SIGNAL);
    stop.SetInt(SIGTERM);
    app_->OnStopSignal(stop);
    // The end on its way ends the program; the signal alone does not.
    wxTheApp->ProcessIdle();
    EXPECT_NE(nullptr, app_->GetMainWindow());
    controller::ControllerDoneEvent done(controller::kRunCompleted);
    app_->OnControllerDone(done);
    EXPECT_EQ(c.status, app_->GetExitStatus());
    EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
    EXPECT_TRUE(harness_test::RunUntil([this] {
      wxTheApp->ProcessIdle();
      return app_->GetMainWindow() == nullptr;
    }));
  }
}

TEST_F(AppRunTest, ASuccessfulEndShowsCompletedAndALaterResultReplacesTheFirst) {
  ASSERT_TRUE(Start());
  const int id = core::CreateProject("Fine", 1, "PR", false, false);
  SaveProjectId(id);
  controller::ControllerDoneEvent done(controller::kRunCancelled);
  app_->OnControllerDone(done);
  app::CustomDialog* first = app_->GetResultDialog();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ("Completed", first->StatusWord()->GetLabel());
  EXPECT_EQ("", first->MessageLine()->GetLabel());
  EXPECT_FALSE(platform::IsDirectory(Desktop() + "/Results/Vantrel25/Logs"));
  app_->ShowResult(2018, "again");
  ASSERT_NE(nullptr, app_->GetResultDialog());
  EXPECT_NE(first, app_->GetResultDialog());
  EXPECT_EQ("Failed", app_->GetResultDialog()->StatusWord()->GetLabel());
  // The user closes it with its button: it is gone, and forgotten.
  app_->GetResultDialog()->Destroy();
  wxTheApp->ProcessIdle();
  EXPECT_EQ(nullptr, app_->GetResultDialog());
  app_->ShowResult(0, "");
  EXPECT_NE(nullptr, app_->GetResultDialog());
}

TEST_F(AppRunTest, TheLatestReportIsMadeWhenMissingAndOpenedThroughThePrompter) {
  ASSERT_TRUE(Start());
  wxCommandEvent view(wxEVT_BUTTON);
  app_->ViewResultsPdf(view);
  ASSERT_EQ(1u, prompter_.boxes.size());
  EXPECT_EQ("No project available", prompter_.boxes[0].message);
  EXPECT_EQ("Error", prompter_.boxes[0].caption);
  EXPECT_TRUE(prompter_.launched.empty());

  const int id = core::CreateProject("Report: One", 1, "PR", false, false);
  ASSERT_GT(id, 0);
  const std::string pdf = Desktop() + "/Results/Report One.pdf";
  struct Case {
    const char* what;
    std::function<void()> before;
    bool regenerated;
  } cases[] = {
      {"no Results folder", [] {}, true},
      {"the PDF was deleted", [&] { std::remove(pdf.c_str()); }, true},
      {"the PDF is there", [&] { WriteTextFile(pdf, "stands in for the report"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    prompter_.launched.clear();
    app_->ViewResultsPdf(view);
    EXPECT_EQ(std::vector<std::string>{pdf}, prompter_.launched);
    const std::string content = ReadTextFile(pdf);
    EXPECT_EQ(c.regenerated, content.compare(0, 5, "%PDF-") == 0) << content.substr(0, 20);
  }
}

TEST_F(AppRunTest, StatusEventsFeedTheHeadsUpDisplay) {
  ASSERT_TRUE(Start());
  ui::HUD* hud = app_->GetHud();
  ASSERT_NE(nullptr, hud);
  core::RunState run;
  run.current_iteration = 2;
  ASSERT_EQ(0, run.Save({core::RunState::Key::kCurrentIteration}));
  struct Case {
    int retries;
    std::string scenario;
  } cases[] = {{0, "Compression"}, {1, "Compression (1 retry)"}, {2, "Compression (2 retries)"}};
  for (const Case& c : cases) {
    run.retry_count = c.retries;
    ASSERT_EQ(0, run.Save({core::RunState::Key::kRetryCount}));
    protocol::StatusEvent status;
    status.SetScenario("Compression");
    status.SetProgress(250);
    app_->OnStatus(status);
    EXPECT_EQ(c.scenario, hud->GetScenario().utf8_string());
    EXPECT_EQ(250, hud->GetProgress());
    EXPECT_EQ("2/1", hud->GetIteration().utf8_string());
  }
  // Fields without their valid flag are left alone.
  protocol::StatusEvent project_only;
  project_only.SetProject("Demo");
  app_->OnStatus(project_only);
  EXPECT_EQ("Demo", hud->GetProject().utf8_string());
  EXPECT_EQ("Compression (2 retries)", hud->GetScenario().utf8_string());

  // A state the tray cannot name sends the display away.
  hud->Show();
  controller::StateChangedEvent battery(controller::kBatteryStateId);
  app_->OnStateChanged(battery);
  EXPECT_TRUE(harness_test::RunUntil([hud] { return !hud->IsShown(); }));
}

TEST_F(AppRunTest, TheMachinesSleepAndWakeAreLoggedOnce) {
  ASSERT_TRUE(Start());
  harness::BroadcastPowerEvent(harness::kPowerEventSuspend);
  harness::BroadcastPowerEvent(harness::kPowerEventResumeSuspend);
  harness::BroadcastPowerEvent(harness::kPowerEventStandby);
  wxLog::FlushActive();
  EXPECT_EQ("StandAloneApp::OnPowerSuspended: system went to sleep/standby\n"
            "StandAloneApp::OnPowerResume: system wakeup\n"
            "StandAloneApp::OnPowerSuspended: system went to sleep/standby\n",
            Query("SELECT substr(message, 1, instr(message, ' (') - 1) FROM log WHERE message LIKE '%system w%' "
                  "ORDER BY id;"));
}

}  // namespace
}  // namespace app_test
