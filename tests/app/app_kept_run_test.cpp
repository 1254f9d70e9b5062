// A run the last end kept (its end not stored, or not cleared) is the next
// start's to end: Run refuses to start a new project over it and says how
// to go on, and so do View PDF and Submit Results, which make no report
// over it; closing the main window leaves it as it is. A run state
// naming no project, and a run whose "exit_application" cannot be read,
// end with a failure and end the program instead of waiting for a click.
// The database is read back with the sqlcipher shell.

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "controller/autostart.h"
#include "controller/controller_events.h"
#include "controller/controller_ids.h"
#include "controller/run_owner.h"
#include "core/run_state/run_state.h"
#include "core/tables/project.h"
#include "core/tables/settings.h"
#include "harness/event_loop.h"
#include "report/report_path.h"
#include "support/machine_load.h"
#include "support/process.h"
#include "sysconfig/apply_restore.h"

namespace app_test {
namespace {

class AppKeptRunTest : public AppFixture {
 protected:
  std::string StateRows() {
    return Query("SELECT group_concat(key || '=' || ifnull(value, 'NULL'), ' ') FROM "
                 "(SELECT key, value FROM state ORDER BY key);");
  }
  // A run whose configuration is applied, with its restart value, its
  // status `status` (nullptr: as the run's start left it).
  int ApplyARun(const char* status) {
    const int id = controller::PrepareNewRun("Kept", {"PR"});
    EXPECT_GT(id, 0);
    EXPECT_EQ(0, core::Settings::SetValue("restore_sysconfig", "1", id));
    EXPECT_TRUE(controller::WriteAutostart("\"/x/Vantrel25\""));
    EXPECT_TRUE(sysconfig::SystemConfigApp().Apply(id));
    if (status != nullptr) Query(std::string("UPDATE state SET value = '") + status + "' WHERE key = 'status';");
    return id;
  }
  std::string ServicesPath() const { return installation_->machine_root() + "/services/services"; }
  // The services file as it was before the update service went.
  std::string UninstallTheUpdateService() {
    const std::string before = testing_support::ReadTextFile(ServicesPath());
    std::string services = before;
    const size_t at = services.find("service\twuauserv");
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos) services.erase(at, services.find('\n', at) - at + 1);
    testing_support::WriteTextFile(ServicesPath(), services);
    return before;
  }
  // The names in `folder`, sorted; none when it is not there.
  static std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void PressRun() {
    wxCommandEvent start(wxEVT_BUTTON, app::StandAloneFrame::kRunButtonId);
    app_->OnStart(start);
  }
  void Close() {
    wxCommandEvent close(wxEVT_BUTTON);
    app_->OnClose(close);
  }
};

// The end keeps the run (not stored; stored but the machine could not be
// put back) and says so. Run then refuses with a box that says how to go
// on and writes nothing; closing the window keeps the run, its count of
// failed restores and the saved configuration, and gives nothing up. The
// next start of the program ends the kept run.
TEST_F(AppKeptRunTest, RunAndTheWindowsCloseLeaveAKeptRunToTheNextStart) {
  struct Case {
    const char* name;
    const char* status;  // the run's status when it ended
    bool service_gone;
    int result;
    const char* shown;
  } cases[] = {
      // Not noted beside the database either: the next start takes the run
      // for one an unexpected reboot cut short, and the window says so.
      {"end not stored", nullptr, false, controller::kRunEndNotStored,
       "The run's end could not be stored in the database: nor noted beside it, and the next start of the program "
       "ends the run as one an unexpected reboot cut short (error 2018), or, when the machine has not booted by "
       "then, as one cut short without a reboot (error 2000)"},
      {"end stored, not cleared", "completed", true, controller::kRunCompleted,
       "The run could not be cleared: the next start of the program ends it again"},
  };
  std::string services;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    ASSERT_TRUE(Start());
    const int id = ApplyARun(c.status);
    // Nothing of the report is left to do: the end at the next start is the clearing alone.
    ASSERT_EQ(0, report::SetReportDue(id, report::ReportDue::kNo));
    if (c.service_gone) services = UninstallTheUpdateService();
    controller::ControllerDoneEvent done(c.result);
    app_->OnControllerDone(done);
    ASSERT_NE(nullptr, app_->GetResultDialog());
    EXPECT_EQ("Failed", app_->GetResultDialog()->StatusWord()->GetLabel());
    wxString shown = app_->GetResultDialog()->MessageLine()->GetLabel();
    shown.Replace("\n", " ");
    EXPECT_EQ(c.shown, shown.utf8_string());

    const std::string kept = StateRows();
    const std::string projects = Query("SELECT group_concat(id || '|' || error_number) FROM project;");
    const std::string saved = Query("SELECT count(*) FROM sysconfig_services WHERE orig_startup_type IS NOT NULL;");
    EXPECT_NE(std::string::npos, kept.find("project_id=" + std::to_string(id))) << kept;
    EXPECT_EQ(std::string::npos, kept.find("status=newrun")) << kept;

    PressRun();
    ASSERT_EQ(1u, prompter_.boxes.size());
    EXPECT_NE(std::string::npos, prompter_.boxes[0].message.find("has not ended yet")) << prompter_.boxes[0].message;
    EXPECT_NE(std::string::npos, prompter_.boxes[0].message.find("start it again")) << prompter_.boxes[0].message;
    EXPECT_EQ(nullptr, app_->GetStartTimer());
    EXPECT_EQ(kept, StateRows());
    EXPECT_EQ(projects, Query("SELECT group_concat(id || '|' || error_number) FROM project;"));

    Close();
    EXPECT_EQ(kept, StateRows());
    EXPECT_EQ(projects, Query("SELECT group_concat(id || '|' || error_number) FROM project;"));
    EXPECT_EQ(saved, Query("SELECT count(*) FROM sysconfig_services WHERE orig_startup_type IS NOT NULL;"));
    prompter_.boxes.clear();
  }

  // The next start ends the run whose end was stored, now that the service
  // is there again: the run is cleared and a new run can start.
  Finish();
  testing_support::WriteTextFile(ServicesPath(), services);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(harness_test::RunUntil([this] { return app_->GetResultDialog() != nullptr; }));
  EXPECT_EQ("Completed", app_->GetResultDialog()->StatusWord()->GetLabel());
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  EXPECT_EQ("0\n", Query("SELECT count(*) FROM sysconfig_services WHERE orig_startup_type IS NOT NULL;"));
}

// Whether the run ends the program is read from the database; a read that
// gives no value ends the program with a failing status instead of leaving
// a start at the machine's boot waiting on a window nobody clicks.
TEST_F(AppKeptRunTest, AnUnreadableExitChoiceEndsTheProgramWithAFailure) {
  struct Case {
    const char* name;
    const char* change;  // of the global row
    int status;
    const char* said;  // on standard error
  } cases[] = {
      {"ends the program", "UPDATE settings SET value = '1' WHERE project_id IS NULL AND name = 'exit_application';",
       app::kExitNormal, nullptr},
      {"no row", "DELETE FROM settings WHERE project_id IS NULL AND name = 'exit_application';", app::kExitRunFailed,
       "is not in the database"},
      {"a NULL value", "UPDATE settings SET value = NULL WHERE project_id IS NULL AND name = 'exit_application';",
       app::kExitRunFailed, "is not in the database"},
      // Every read of the table fails, as a disk that refuses them makes it.
      {"a read that fails", "ALTER TABLE settings RENAME TO hidden_settings;", app::kExitRunFailed,
       "could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    ASSERT_TRUE(Start());
    const int id = core::CreateProject("Scripted", 1, "CMP", false, false);
    core::RunState run;
    run.project_id = id;
    ASSERT_EQ(0, run.Save({core::RunState::Key::kProjectId}));
    Query(c.change);
    ::testing::internal::CaptureStderr();
    controller::ControllerDoneEvent done(controller::kRunCompleted);
    app_->OnControllerDone(done);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.status, app_->GetExitStatus());
    if (c.said != nullptr) {
      EXPECT_NE(std::string::npos, errors.find(c.said)) << errors;
      EXPECT_NE(std::string::npos, errors.find("exit_application")) << errors;
    }
    EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  }
}

// A run kept for the next start has no end stored yet: View PDF and Submit
// Results refuse as Run does and say how to go on. No report is made over
// it (none in Results, none recorded as the project's, nothing sent or
// shown), so the start that ends the run writes the project's one report.
TEST_F(AppKeptRunTest, ViewPdfAndSubmitMakeNoReportOverAKeptRun) {
  using Click = void (app::StandAloneApp::*)(wxCommandEvent&);
  struct Case {
    const char* name;
    Click click;
  } cases[] = {
      {"View PDF", &app::StandAloneApp::ViewResultsPdf},
      {"Submit Results", &app::StandAloneApp::UploadResults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    ASSERT_TRUE(Start());
    const int id = ApplyARun(nullptr);
    controller::ControllerDoneEvent done(controller::kRunEndNotStored);
    app_->OnControllerDone(done);
    const std::string reports = "SELECT group_concat(name || '=' || ifnull(value, 'NULL'), ' ') FROM settings " +
                                ("WHERE project_id = " + std::to_string(id)) + " AND name LIKE 'report%';";
    const std::string recorded = Query(reports);
    const std::string kept = StateRows();
    const std::vector<std::string> results = FolderNames(report::ResultsFolder());
    prompter_.boxes.clear();

    wxCommandEvent click(wxEVT_BUTTON);
    (app_.get()->*c.click)(click);
    ASSERT_EQ(1u, prompter_.boxes.size());
    EXPECT_NE(std::string::npos, prompter_.boxes[0].message.find("has not ended yet")) << prompter_.boxes[0].message;
    EXPECT_NE(std::string::npos, prompter_.boxes[0].message.find("its report can be viewed and submitted"))
        << prompter_.boxes[0].message;
    EXPECT_EQ(std::vector<std::string>(), prompter_.dialog_titles);
    EXPECT_EQ(std::vector<std::string>(), prompter_.launched);
    EXPECT_EQ(results, FolderNames(report::ResultsFolder()));
    EXPECT_EQ(recorded, Query(reports));
    EXPECT_EQ(kept, StateRows());
  }
}

// A start given a project (-p) that finds a run the database keeps ends
// that run first and then starts its own project, whatever the kept run
// was to do at its end (a run begun from the window would show the window
// and wait there). A run kept again refuses the project on standard error
// and ends the program with a failing status: never a window to wait on,
// never a project dropped without a word.
TEST_F(AppKeptRunTest, AStartGivenAProjectEndsTheKeptRunAndThenRunsIt) {
  struct Case {
    const char* name;
    bool service_gone;  // the machine cannot be put back: the run is kept again
  } cases[] = {
      {"the kept run ends", false},
      {"the kept run is kept again", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    ASSERT_TRUE(Start());
    const int id = ApplyARun("completed");
    ASSERT_EQ(0, report::SetReportDue(id, report::ReportDue::kNo));
    ASSERT_EQ(0, core::Settings::SetValue("exit_application", "0", id));
    if (c.service_gone) UninstallTheUpdateService();
    Finish();

    ::testing::internal::CaptureStderr();
    const bool started = Start({"-p", "New", "-i", "1"});
    const bool went_on = harness_test::RunUntil(
        [this] { return app_->GetStartTimer() != nullptr || app_->GetExitStatus() != app::kExitNormal; },
        testing_support::LoadScaledSeconds(30) * 1000);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << errors;
    ASSERT_TRUE(went_on) << "the start waits\n" << errors;
    EXPECT_NE(std::string::npos, errors.find("holds a run that has not ended (project " + std::to_string(id) + ")"))
        << errors;
    EXPECT_EQ(nullptr, app_->GetResultDialog());
    if (c.service_gone) {
      EXPECT_EQ(app::kExitRefused, app_->GetExitStatus());
      EXPECT_NE(std::string::npos, errors.find("no new run was started")) << errors;
      EXPECT_EQ("Kept\n", Query("SELECT name FROM project ORDER BY id;"));
      EXPECT_EQ(std::to_string(id) + "\n", Query("SELECT value FROM state WHERE key = 'project_id';"));
    } else {
      EXPECT_NE(std::string::npos, errors.find("has ended without an error")) << errors;
      EXPECT_EQ("Kept\nNew\n", Query("SELECT name FROM project ORDER BY id;"));
      EXPECT_EQ(std::to_string(id + 1) + "\n", Query("SELECT value FROM state WHERE key = 'project_id';"));
      EXPECT_EQ("1\n", Query("SELECT value FROM settings WHERE project_id = " + std::to_string(id + 1) +
                             " AND name = 'exit_application';"));
    }
  }
}

// A run state naming a project the database does not hold (status
// "completed", project 999), found by a start with nobody at the screen
// (the machine's boot): no green "Completed", a failure said, the program
// ended with a failing status, nothing written for the project, and the
// run ended once for good: a project that is not there never comes back,
// so the run state is cleared and the restart value gone.
TEST_F(AppKeptRunTest, ARunStateNamingNoProjectEndsTheStartWithAFailure) {
  Query("UPDATE state SET value = '999' WHERE key = 'project_id';"
        "UPDATE state SET value = 'completed' WHERE key = 'status';");
  ASSERT_TRUE(controller::WriteAutostart("\"/x/Vantrel25\""));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(harness_test::RunUntil([this] { return app_->GetExitStatus() != app::kExitNormal; }));
  EXPECT_EQ(app::kExitRunFailed, app_->GetExitStatus());
  ASSERT_NE(nullptr, app_->GetResultDialog());
  EXPECT_EQ("Failed", app_->GetResultDialog()->StatusWord()->GetLabel());
  wxString shown = app_->GetResultDialog()->MessageLine()->GetLabel();
  shown.Replace("\n", " ");
  EXPECT_NE(wxNOT_FOUND, shown.Find("project (999) is not in the database")) << shown;
  EXPECT_EQ("newrun\n", Query("SELECT value FROM state WHERE key = 'status';"));
  EXPECT_EQ("\n", Query("SELECT value FROM state WHERE key = 'project_id';"));
  EXPECT_EQ("0\n", Query("SELECT count(*) FROM project WHERE id = 999;"));
  EXPECT_EQ("", controller::ReadAutostart());
}

}  // namespace
}  // namespace app_test
